// The Windows file store against real files in a folder whose name needs the wide-character calls.

#include "platform/win32/Win32FileStore.h"

#include "Win32Files.h"
#include "platform/win32/Win32Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

namespace quorvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Win32FileStoreTest : public ::testing::Test {
protected:
    WideNamedFolder folder;
    win32::Win32FileStore store;
    const std::string path = folder.PathOf("quorvik-\xc3\xa9t\xc3\xa9.INI"); // "é" twice, in UTF-8
};

// Another program, so that the change comes from outside this process: the command interpreter.
void RunOtherProgram(const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

TEST_F(Win32FileStoreTest, AMissingFileIsNoneAndTheFirstReplaceCreatesIt) {
    EXPECT_FALSE(store.Stat(path));
    EXPECT_FALSE(store.Read(path));
    EXPECT_FALSE(store.Read(folder.PathOf("no-such-folder\\quorvik.INI")));

    const platform::FileStamp written = store.Replace(path, "[config]\r\nconnection=1\r\n", std::nullopt);
    EXPECT_EQ(ReadWhole(path), "[config]\r\nconnection=1\r\n");
    const auto read = store.Read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, "[config]\r\nconnection=1\r\n");
    EXPECT_EQ(read->stamp, written);
    EXPECT_EQ(store.Stat(path), written);
    EXPECT_EQ(written.size, 24u);
}

TEST_F(Win32FileStoreTest, AReplaceSwapsTheWholeFileAndLeavesNoTemporaryFile) {
    store.Replace(path, "old", std::nullopt);
    // A temporary file of a writer that died: it goes with the next write. One of a process that
    // runs (this one) is not touched.
    const std::string deadWriter = folder.PathOf(".quorvik-\xc3\xa9t\xc3\xa9.INI.999999.tmp");
    WriteWhole(deadWriter, "half");
    const platform::FileStamp before = *store.Stat(path);

    const platform::FileStamp after = store.Replace(path, "the new contents", before);
    EXPECT_EQ(ReadWhole(path), "the new contents");
    EXPECT_NE(after, before);
    EXPECT_EQ(store.Stat(path), after);
    EXPECT_THAT(NamesIn(folder.Path()), ElementsAre("quorvik-\xc3\xa9t\xc3\xa9.INI"));
}

TEST_F(Win32FileStoreTest, AReadOnlyFileIsRefusedAndStaysAsItWas) {
    const platform::FileStamp kept = store.Replace(path, "kept", std::nullopt);
    ASSERT_TRUE(SetFileAttributesW(win32::Utf8ToWide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        store.Replace(path, "lost", kept);
        FAIL() << "a read-only file was replaced";
    } catch (const platform::FileStoreError& error) {
        EXPECT_THAT(error.what(), HasSubstr("denied"));
    }
    EXPECT_EQ(ReadWhole(path), "kept");
    EXPECT_EQ(NamesIn(folder.Path()).size(), 1u);
    SetFileAttributesW(win32::Utf8ToWide(path).c_str(), FILE_ATTRIBUTE_NORMAL); // so that it can go
}

TEST_F(Win32FileStoreTest, AFolderInTheFilesPlaceIsRefused) {
    ASSERT_TRUE(CreateDirectoryW(win32::Utf8ToWide(path).c_str(), nullptr));
    EXPECT_TRUE(store.Stat(path));
    EXPECT_THROW(store.Read(path), platform::FileStoreError);
    EXPECT_THROW(store.Replace(path, "x", store.Stat(path)), platform::FileStoreError);
}

TEST_F(Win32FileStoreTest, AChangeByAnotherProgramIsSeen) {
    const platform::FileStamp ours = store.Replace(path, "[config]\r\nconnection=1\r\n", std::nullopt);
    // Same size, written in place: only the last-write time tells the versions apart.
    Sleep(20);
    RunOtherProgram(L"cmd.exe /c \"echo [config]connection=0>\"" + win32::Utf8ToWide(path) + L"\"\"");
    const auto seen = store.Read(path);
    ASSERT_TRUE(seen);
    EXPECT_THAT(seen->bytes, HasSubstr("connection=0"));
    EXPECT_NE(seen->stamp, ours);
    EXPECT_EQ(store.Stat(path), seen->stamp);
    // A write made from the version before that edit replaces nothing.
    EXPECT_THROW(store.Replace(path, "[config]\r\nconnection=1\r\n", ours), platform::FileChangedError);
    EXPECT_EQ(ReadWhole(path), seen->bytes);
    EXPECT_EQ(NamesIn(folder.Path()).size(), 1u);
    // A file seen changing just now is not yet settled when it looks different a moment later;
    // one untouched for a second is.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    platform::FileStamp changing = seen->stamp;
    changing.modifiedNs = static_cast<std::int64_t>(((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime) -
                                                    116444736000000000) *
                          100;
    changing.size += 1;
    EXPECT_FALSE(store.IsSettled(path, changing));
    platform::FileStamp old = seen->stamp;
    old.modifiedNs -= 2'000'000'000;
    EXPECT_TRUE(store.IsSettled(path, old));

    // Replaced by another program's move: a new file index, whatever size and time it has.
    const std::string other = folder.PathOf("other.INI");
    WriteWhole(other, seen->bytes);
    ASSERT_TRUE(
        MoveFileExW(win32::Utf8ToWide(other).c_str(), win32::Utf8ToWide(path).c_str(), MOVEFILE_REPLACE_EXISTING));
    const auto moved = store.Stat(path);
    ASSERT_TRUE(moved);
    EXPECT_NE(moved->inode, seen->stamp.inode);
}

} // namespace
} // namespace quorvik::test
