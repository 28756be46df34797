// quorvik.exe's version information as Explorer's Properties "Details" tab reads it.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Variable(const char* name) {
    // getenv gives null for an unset variable, and a std::string must not be built from null, so
    // unset and empty both come back as "".
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Reads the whole version block anew for each test. The pointers VerQueryValueA hands out point
// into block_, so it must keep its size and outlive them.
class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string exe = Variable("QUORVIK_EXE");
        // A fatal failure in SetUp makes the framework skip the test body, so no test queries an
        // unfilled block.
        ASSERT_FALSE(exe.empty()) << "QUORVIK_EXE names the program";
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
        ASSERT_NE(size, 0u) << exe << " has no version information";
        block_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, block_.data()));
    }

    std::string Text(const std::string& name) {
        void* found = nullptr;
        UINT length = 0;
        std::string path = "\\StringFileInfo\\040904B0\\" + name;
        // Only this one string table is consulted: a name stored under another is reported as
        // "(missing)", which then shows up in the failed comparison.
        if (!VerQueryValueA(block_.data(), path.c_str(), &found, &length) || !found || length == 0) {
            return "(missing)";
        }
        return static_cast<const char*>(found);
    }

    std::vector<char> block_;
};

TEST_F(VersionResource, NamesTheProductAndItsVersion) {
    const std::string version = Variable("QUORVIK_VERSION");
    EXPECT_EQ(Text("ProductName"), "Quorvik");
    EXPECT_EQ(Text("FileVersion"), version);
    EXPECT_EQ(Text("ProductVersion"), version);
    EXPECT_EQ(Text("OriginalFilename"), "quorvik.exe");
    EXPECT_NE(Text("FileDescription").find("notification area"), std::string::npos) << Text("FileDescription");
    // rfind with position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(Text("LegalCopyright").rfind("Copyright", 0), 0u) << Text("LegalCopyright");
}

TEST_F(VersionResource, FixedVersionIsTheProjectVersion) {
    void* found = nullptr;
    UINT length = 0;
    char root[] = "\\";
    ASSERT_TRUE(VerQueryValueA(block_.data(), root, &found, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
    // Each 32-bit field packs two 16-bit numbers, the more significant one in the high word:
    // 0x00010002 and 0x00030000 give "1.2.3". The fourth number is not part of the text compared.
    const std::string dotted = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                               std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                               std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(dotted, Variable("QUORVIK_VERSION"));
    // Comparing whole fields also covers the fourth number, which the dotted text leaves out.
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

} // namespace
