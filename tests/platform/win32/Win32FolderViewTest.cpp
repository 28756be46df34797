// The settings file's folder in Explorer: what the shell is asked, and a folder that is not there.

#include "platform/win32/Win32FolderView.h"

#include "Win32Files.h"
#include "platform/win32/Win32Text.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace quorvik::test {
namespace {

// The shell's call as the test sees it: what it was asked, and the answer the test gives. One
// program-wide record, as the call is a plain function pointer.
struct ShellCall {
    std::wstring verb;
    std::wstring file;
    int show = 0;
};
std::vector<ShellCall> shellCalls;
INT_PTR shellAnswer = 42; // above 32: opened

HINSTANCE WINAPI RecordShellExecute(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT show) {
    shellCalls.push_back({verb ? verb : L"", file ? file : L"", show});
    return reinterpret_cast<HINSTANCE>(shellAnswer);
}

class Win32FolderViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        shellCalls.clear();
        shellAnswer = 42;
    }
    WideNamedFolder folder;
    win32::Win32FolderView view{&RecordShellExecute};
};

TEST_F(Win32FolderViewTest, AsksTheShellToExploreTheFolderByItsWideNameTwiceInARow) {
    EXPECT_TRUE(view.Open(folder.Path()));
    EXPECT_TRUE(view.Open(folder.Path() + "\\"));
    ASSERT_EQ(shellCalls.size(), 2u);
    EXPECT_EQ(shellCalls[0].verb, L"explore");
    EXPECT_EQ(shellCalls[0].file, win32::Utf8ToWide(folder.Path()));
    EXPECT_EQ(shellCalls[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(shellCalls[1].file, win32::Utf8ToWide(folder.Path() + "\\"));
}

TEST_F(Win32FolderViewTest, AShellThatWillNotOpenItIsAFailure) {
    shellAnswer = SE_ERR_ACCESSDENIED;
    EXPECT_FALSE(view.Open(folder.Path()));
    EXPECT_EQ(shellCalls.size(), 1u);
}

TEST_F(Win32FolderViewTest, AFolderThatIsNotThereIsRefusedWithoutAskingTheShell) {
    WriteWhole(folder.PathOf("quorvik.INI"), "");
    EXPECT_FALSE(view.Open(folder.PathOf("gone")));
    EXPECT_FALSE(view.Open(folder.PathOf("quorvik.INI"))) << "a file is no folder";
    EXPECT_FALSE(view.Open(""));
    EXPECT_TRUE(shellCalls.empty());
    // The system's own shell, for a folder that is not there: nothing opens, and no Explorer is
    // left behind.
    win32::Win32FolderView system;
    EXPECT_FALSE(system.Open(folder.PathOf("gone")));
}

} // namespace
} // namespace quorvik::test
