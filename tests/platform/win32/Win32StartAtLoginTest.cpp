// Start at Login on Windows against the real registry (Wine's, in the test's own prefix): the
// user's Run value as the installer writes it, on and off twice, and cleaned up after.

#include <windows.h>

#include "platform/win32/Win32StartAtLogin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvik::test {
namespace {

using win32::Win32StartAtLogin;

// The Run value as the registry holds it, or nothing.
std::optional<std::wstring> RunValue(const wchar_t* name) {
    wchar_t value[1024] = {};
    // In bytes, not characters: 2048 here. A longer value makes the read fail and comes back as
    // nothing.
    DWORD size = sizeof value;
    DWORD type = 0;
    // Any type is let through, so a value of the wrong type fails the check below instead of
    // passing for a missing one.
    if (RegGetValueW(HKEY_CURRENT_USER, Win32StartAtLogin::kRunKey, name, RRF_RT_ANY, &type, value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    return std::wstring(value);
}

void SetRunValue(const wchar_t* name, const std::wstring& value) {
    // The size is in bytes and counts the closing null: "other.exe" is (9 + 1) * 2 = 20.
    RegSetKeyValueW(HKEY_CURRENT_USER, Win32StartAtLogin::kRunKey, name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

class Win32StartAtLoginTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so no value outlives the test; deleting one that is not
    // there only returns an error, ignored here.
    ~Win32StartAtLoginTest() override {
        for (const wchar_t* name : {Win32StartAtLogin::kValueName, kOther}) {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, Win32StartAtLogin::kRunKey, name);
        }
    }
    static constexpr const wchar_t* kOther = L"QuorvikTestOtherProgram";
};

TEST_F(Win32StartAtLoginTest, OnWritesTheInstallersRunValueAndOffDeletesOnlyIt) {
    Win32StartAtLogin startAtLogin(L"C:\\Program Files\\Quorvik\\quorvik.exe");
    // Clears a value left from before, so that the first IsOn check starts from off.
    startAtLogin.Turn(false);
    SetRunValue(kOther, L"other.exe");
    EXPECT_FALSE(startAtLogin.IsOn());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(startAtLogin.Turn(true).done);
        EXPECT_TRUE(startAtLogin.IsOn());
        // The name is spelled out, not taken from kValueName, so a change of that constant fails
        // here. The quotes keep the path with its space one program name.
        EXPECT_EQ(RunValue(L"Quorvik"), std::wstring(L"\"C:\\Program Files\\Quorvik\\quorvik.exe\""));
        ASSERT_TRUE(startAtLogin.Turn(false).done);
        EXPECT_FALSE(startAtLogin.IsOn());
        EXPECT_FALSE(RunValue(L"Quorvik").has_value());
        EXPECT_TRUE(startAtLogin.Turn(false).done) << "off when already off";
    }
    EXPECT_EQ(RunValue(kOther), std::wstring(L"other.exe")) << "another program's value stays";
}

TEST_F(Win32StartAtLoginTest, WithoutAPathItStartsThisExecutable) {
    wchar_t self[MAX_PATH] = {};
    // A null module means the running program, here the test itself.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    Win32StartAtLogin startAtLogin;
    ASSERT_TRUE(startAtLogin.Turn(true).done);
    EXPECT_EQ(RunValue(L"Quorvik"), L"\"" + std::wstring(self) + L"\"");
    EXPECT_TRUE(startAtLogin.Turn(false).done);
}

} // namespace
} // namespace quorvik::test
