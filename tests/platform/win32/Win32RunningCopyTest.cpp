// One running copy per settings file on Windows: the named hold, the hidden window that takes a
// later start's request, and who may answer it. Both copies live in this one process here; the
// end-to-end test starts quorvik.exe twice.

#include "platform/win32/Win32RunningCopy.h"

#include "Win32Files.h"
#include "Win32Pump.h"
#include "app/RunningCopyClaim.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>

namespace quorvik::test {
namespace {

using namespace std::chrono_literals;
using Hold = platform::IRunningCopy::Hold;
using Knock = platform::IRunningCopy::Knock;

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

class Win32RunningCopyTest : public ::testing::Test {
protected:
    std::string Settings(const std::string& name = "quorvik.INI") const { return folder_.PathOf(name); }

    WideNamedFolder folder_;
    platform::ExceptionGuard guard_;
};

TEST_F(Win32RunningCopyTest, ALaterStartAsksTheCopyAndTheRequestWaitsForItsWindow) {
    win32::Win32RunningCopy first(guard_);
    ASSERT_EQ(first.Take(Settings()), Hold::Taken);

    // The same file in other letter case, and through a detour: Windows takes both for one file.
    win32::Win32RunningCopy second(guard_);
    const std::string detour = folder_.Path() + "\\..\\" + folder_.Path().substr(folder_.Path().rfind('\\') + 1);
    EXPECT_EQ(ClaimRunningCopy(second, Upper(detour) + "\\quorvik.ini", [] {}), RunningCopyClaim::OtherCopyAsked);

    // Asked while its window was not yet whole (the connection question): shown once it is.
    int shown = 0;
    PumpFor(100ms);
    first.OnShowRequest([&] { ++shown; });
    EXPECT_TRUE(PumpUntil([&] { return shown == 1; }, 2s));
    EXPECT_EQ(second.AskHolderToShow(), Knock::Answered);
    EXPECT_TRUE(PumpUntil([&] { return shown == 2; }, 2s));
    PumpFor(100ms);
    EXPECT_EQ(shown, 2) << "one showing per request";
}

TEST_F(Win32RunningCopyTest, CopiesOfDifferentSettingsFilesRunSideBySideAndTheHoldEndsWithTheCopy) {
    {
        win32::Win32RunningCopy first(guard_);
        ASSERT_EQ(first.Take(Settings()), Hold::Taken);
        win32::Win32RunningCopy other(guard_);
        EXPECT_EQ(other.Take(Settings("other.INI")), Hold::Taken);
        EXPECT_NE(win32::Win32RunningCopy::NameFor(Settings()),
                  win32::Win32RunningCopy::NameFor(Settings("other.INI")));
    }
    win32::Win32RunningCopy next(guard_);
    EXPECT_EQ(next.Take(Settings()), Hold::Taken);
}

TEST_F(Win32RunningCopyTest, AWindowOfThatNameThatIsNoCopyIsNotTakenForOne) {
    // The hold taken by something that opened no channel of ours, and a window of the channel's
    // name that does not answer as a copy does.
    HANDLE hold = CreateMutexA(nullptr, FALSE, ("Local\\" + win32::Win32RunningCopy::NameFor(Settings())).c_str());
    ASSERT_NE(hold, nullptr);
    win32::Win32RunningCopy later(guard_);
    int pauses = 0;
    EXPECT_EQ(ClaimRunningCopy(later, Settings(), [&] { ++pauses; }), RunningCopyClaim::OtherCopySilent);
    EXPECT_GT(pauses, 0) << "no channel yet: asked again";

    HWND stranger = CreateWindowExA(0, "STATIC", win32::Win32RunningCopy::NameFor(Settings()).c_str(), 0, 0, 0, 0, 0,
                                    HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(stranger, nullptr);
    pauses = 0;
    EXPECT_EQ(ClaimRunningCopy(later, Settings(), [&] { ++pauses; }), RunningCopyClaim::OtherCopySilent);
    EXPECT_EQ(pauses, 0) << "a stranger ends the wait at once";
    DestroyWindow(stranger);
    CloseHandle(hold);
}

} // namespace
} // namespace quorvik::test
