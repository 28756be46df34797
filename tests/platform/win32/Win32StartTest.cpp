// The Windows program's start-up as WinMain runs it, under Wine on a private X desktop, with one of
// the windows it makes refused by the system: for each window it makes, in turn, once (start-up
// tries again and runs whole) and for good (start-up tells the user why, takes down what it made
// and ends with status 1). Never an abort, a crash or a hang.

#include "Win32Start.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using win32::Win32WindowCreation;

// The system's windows, but the `failAt`-th one asked for is refused: once (asked again, it is
// made), or for good (every ask for that same window is refused, the others are made); or every
// window without a reason, as Wine does where it has no window system for the program.
class RefusingMaker : public win32::Win32WindowMaker {
public:
    enum class Refuse { Never, Once, ForGood, Everything };

    RefusingMaker(Refuse refuse, int failAt) : refuse_(refuse), failAt_(failAt) {}

    HWND Make(const Win32WindowCreation& creation) const override {
        ++asked_;
        if (refuse_ == Refuse::Everything) {
            SetLastError(ERROR_SUCCESS);
            return nullptr;
        }
        if (refuse_ != Refuse::Never && asked_ == failAt_) {
            refused_ = Describe(creation);
            return Refused();
        }
        if (refuse_ == Refuse::ForGood && refused_ == Describe(creation)) {
            return Refused();
        }
        return win32::SystemWindowMaker().Make(creation);
    }

    int Asked() const { return asked_; }
    // The window refused: its class, caption and parent.
    const std::string& RefusedWindow() const { return refused_; }

private:
    static std::string Describe(const Win32WindowCreation& c) {
        return std::string(c.windowClass) + " \"" + c.caption + "\" on " +
               std::to_string(reinterpret_cast<std::uintptr_t>(c.parent));
    }
    static HWND Refused() {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    Refuse refuse_;
    int failAt_;
    mutable int asked_ = 0;
    mutable std::string refused_;
};

// Closes the program's main window once start-up has shown it, as the user would: from a timer of
// the thread, which ticks in whatever message loop runs.
void CALLBACK CloseMainWindow(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND main = FindWindowA("QuorvikMain", nullptr)) {
        PostMessageA(main, WM_CLOSE, 0, 0);
    }
}

struct Outcome {
    int status = -1;
    std::vector<std::string> told;
    int asked = 0;
    std::string refused;
};

Outcome Start(RefusingMaker::Refuse refuse, int failAt) {
    RefusingMaker maker(refuse, failAt);
    Outcome outcome;
    const UINT_PTR closer = SetTimer(nullptr, 0, 300, CloseMainWindow);
    outcome.status = RunQuorvik(Win32Start{
        .windows = maker,
        .tellUser = [&](const std::string& text) { outcome.told.push_back(text); },
    });
    KillTimer(nullptr, closer);
    outcome.asked = maker.Asked();
    outcome.refused = maker.RefusedWindow();
    return outcome;
}

// Settings beside the test program that need no question: cable/DSL and no host.
class Win32StartTest : public ::testing::Test {
protected:
    void SetUp() override {
        char program[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        settings_ = program;
        settings_ = settings_.substr(0, settings_.rfind('.')) + ".INI";
        FILE* file = std::fopen(settings_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("[config]\r\nconnection=1\r\n", file);
        std::fclose(file);
    }
    void TearDown() override { std::remove(settings_.c_str()); }

    std::string settings_;
};

TEST_F(Win32StartTest, EachWindowRefusedOnceIsMadeAgainAndRefusedForGoodIsSaid) {
    const Outcome whole = Start(RefusingMaker::Refuse::Never, 0);
    ASSERT_EQ(whole.status, 0);
    ASSERT_TRUE(whole.told.empty());
    const int windows = whole.asked;
    ASSERT_GT(windows, 20) << "start-up makes the main window with its pages and controls";

    std::vector<std::string> runsWithout;
    for (int failAt = 1; failAt <= windows; ++failAt) {
        SCOPED_TRACE("window " + std::to_string(failAt) + " of " + std::to_string(windows));
        const Outcome once = Start(RefusingMaker::Refuse::Once, failAt);
        EXPECT_EQ(once.status, 0);
        EXPECT_TRUE(once.told.empty()) << once.told.front();
        EXPECT_EQ(once.asked, windows + 1) << "the refused window asked for once more, then the rest";

        const Outcome forGood = Start(RefusingMaker::Refuse::ForGood, failAt);
        SCOPED_TRACE("refused for good: " + forGood.refused);
        EXPECT_EQ(FindWindowA("QuorvikMain", nullptr), nullptr) << "the main window outlived its run";
        if (forGood.status == 0) {
            EXPECT_TRUE(forGood.told.empty()) << forGood.told.front();
            runsWithout.push_back(forGood.refused);
            continue;
        }
        EXPECT_EQ(forGood.status, 1);
        ASSERT_EQ(forGood.told.size(), 1u);
        EXPECT_TRUE(forGood.told[0].starts_with("The system could not make ")) << forGood.told[0];
        EXPECT_NE(forGood.told[0].find("Quorvik cannot run without it"), std::string::npos) << forGood.told[0];
    }
    // Three windows the program runs without: the one-copy guard's (it then runs unguarded and says
    // so on the Debug page), the change notices' (a change is then seen at the next tick) and the
    // one that brings the name servers' answers back (they are then not asked). Any other window
    // refused for good must end in the box, not in a program without it.
    EXPECT_EQ(runsWithout.size(), 3u) << ::testing::PrintToString(runsWithout);
    // And the program still starts whole after all of that.
    EXPECT_EQ(Start(RefusingMaker::Refuse::Never, 0).status, 0);
}

TEST_F(Win32StartTest, NoWindowAtAllEndsWithTheReasonMissing) {
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        const Outcome none = Start(RefusingMaker::Refuse::Everything, 0);
        EXPECT_EQ(none.status, 1);
        ASSERT_EQ(none.told.size(), 1u);
        EXPECT_EQ(none.told[0], "The system could not make the application's window and gave no reason. "
                                "Quorvik cannot run without it and ends now.");
    }
}

} // namespace
} // namespace quorvik::test
