// What the notification icon tells the shell: which calls, in which order, with which record.
#include "TrayFixture.h"
#include "tray/SysTray.h"

#include <gmock/gmock.h>

#include <cstring>

namespace quorvik::test {
namespace {

using platform::Picture;
using Command = ShellCall::Command;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Commands(const FakeTrayShell& shell) {
    std::vector<std::string> names;
    for (const ShellCall& call : shell.calls) {
        names.push_back(call.command == Command::Add ? "add" : call.command == Command::Modify ? "modify" : "delete");
    }
    return names;
}

std::string Tip(const ShellCall& call) {
    return std::string(call.data.szTip, strnlen(call.data.szTip, sizeof call.data.szTip));
}

bool AllZero(const platform::NOTIFYICONDATAA& data) {
    const platform::NOTIFYICONDATAA zero{};
    return std::memcmp(&data, &zero, sizeof data) == 0;
}

class NotificationIconShell : public TrayFixture {
protected:
    // A component showing the green light, with the calls that got it there forgotten.
    std::unique_ptr<TNotificationIcon> Shown() {
        auto tray = Make();
        const TIcon green(Picture::TrafficLightGreen);
        tray->SetIcon(&green);
        EXPECT_TRUE(tray->IconShown());
        shell.calls.clear();
        return tray;
    }
};

TEST_F(NotificationIconShell, ReadingTheStoredWindowAddsTheIconTwiceLeavingOne) {
    auto tray = std::make_unique<TNotificationIcon>(nullptr, platform);
    EXPECT_THAT(shell.calls, IsEmpty()) << "the constructor makes no shell call";

    bool restored = false;
    ReadStoredSysTray(*tray, [&](platform::TObject*) { restored = true; });

    ASSERT_THAT(Commands(shell), ElementsAre("delete", "add", "modify", "delete", "add", "modify"));
    EXPECT_TRUE(AllZero(shell.calls[0].data)) << "nothing was filled before the first delete";

    // The record exactly as a Windows shell would read it.
    platform::NOTIFYICONDATAA expected{};
    expected.cbSize = 88; // the fake shell library has no version information
    expected.hWnd = tray->WindowHandle();
    expected.uFlags = 7;
    expected.uCallbackMessage = 45156;
    expected.hIcon = static_cast<std::uint32_t>(Picture::TrafficLightUnlit);
    for (std::size_t i = 1; i < shell.calls.size(); ++i) {
        EXPECT_EQ(std::memcmp(&shell.calls[i].data, &expected, sizeof expected), 0) << "call " << i;
    }
    EXPECT_TRUE(tray->IconShown());

    tray->OnDblClick(tray.get());
    EXPECT_TRUE(restored) << "the stored handler is in place";
}

TEST_F(NotificationIconShell, DesignStateShowsTheIconOnlyWhileShowDesignIsOn) {
    auto tray = Make();
    tray->SetDesigning(true);
    const TIcon green(Picture::TrafficLightGreen);
    tray->SetIcon(&green);
    tray->Loaded();
    tray->SetActive(false);
    tray->SetActive(true);
    EXPECT_THAT(shell.calls, IsEmpty());

    tray->SetShowDesign(true);
    EXPECT_THAT(Commands(shell), ElementsAre("delete", "add", "modify"));
    EXPECT_TRUE(tray->ShowDesign());

    shell.calls.clear();
    shell.acceptAdds = false;
    tray->SetShowDesign(true);
    EXPECT_FALSE(tray->ShowDesign()) << "ShowDesign follows what the shell accepted";
}

TEST_F(NotificationIconShell, HintWritesSetTheTipToTheShortPartCutTo127Bytes) {
    const std::string long200(200, 'x');
    struct Case {
        std::string hint;
        std::string tip;
        bool modifyAfterAdd; // only an empty short part sends the add once more
    };
    const Case cases[] = {
        {"10.0.0.1", "10.0.0.1", false},          {"a|b", "a", false}, {"a|b|c", "a", false}, {"|leading", "", true},
        {long200, long200.substr(0, 127), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        shell.calls.clear();
        auto tray = Shown();

        tray->SetHint(c.hint);
        ASSERT_THAT(Commands(shell), ElementsAre("modify"));
        EXPECT_EQ(Tip(shell.calls[0]), c.tip);
        EXPECT_EQ(shell.calls[0].data.szTip[127], '\0');

        shell.calls.clear();
        tray->SetActive(false);
        tray->SetActive(true);
        if (c.modifyAfterAdd) {
            EXPECT_THAT(Commands(shell), ElementsAre("delete", "delete", "add", "modify"));
        } else {
            EXPECT_THAT(Commands(shell), ElementsAre("delete", "delete", "add"));
        }
        EXPECT_EQ(Tip(shell.calls[2]), c.tip);
    }
}

TEST_F(NotificationIconShell, AShorterTipLeavesNoByteOfTheLongerOneInTheRecord) {
    auto tray = Shown();
    tray->SetHint(std::string(127, 'y'));
    tray->SetHint("z");
    const platform::NOTIFYICONDATAA& record = shell.calls.back().data;
    EXPECT_EQ(record.szTip[0], 'z');
    EXPECT_TRUE(std::all_of(record.szTip + 1, record.szTip + 128, [](char c) { return c == 0; }));
}

TEST_F(NotificationIconShell, WritingTheSameHintAgainMakesNoCall) {
    auto tray = Shown();
    tray->SetHint("10.0.0.1");
    shell.calls.clear();
    tray->SetHint("10.0.0.1");
    EXPECT_THAT(shell.calls, IsEmpty());
    tray->SetHint("10.0.0.1|other");
    EXPECT_THAT(Commands(shell), ElementsAre("modify")) << "the comparison is on the whole hint";
}

TEST_F(NotificationIconShell, IconWritesModifyEveryTimeAndAnEmptyIconDeletes) {
    auto tray = Shown();
    const TIcon green(Picture::TrafficLightGreen);
    tray->SetIcon(&green);
    tray->SetIcon(&green);
    ASSERT_THAT(Commands(shell), ElementsAre("modify", "modify"));
    EXPECT_EQ(shell.calls[1].data.hIcon, static_cast<std::uint32_t>(Picture::TrafficLightGreen));

    shell.calls.clear();
    tray->SetIcon(nullptr);
    EXPECT_THAT(Commands(shell), ElementsAre("delete"));
    EXPECT_FALSE(tray->IconShown());
    EXPECT_TRUE(tray->Icon().Empty());
}

TEST_F(NotificationIconShell, AnEmptyIconNeverSendsAddOrModify) {
    auto tray = Make();
    const TIcon empty;
    tray->Loaded();
    tray->SetHint("10.0.0.1");
    tray->SetIcon(&empty);
    tray->SetIcon(nullptr);
    tray->SetActive(false);
    tray->SetActive(true);
    tray->SetHint("|");
    for (const std::string& command : Commands(shell)) {
        EXPECT_EQ(command, "delete");
    }
    EXPECT_FALSE(tray->IconShown());
}

TEST_F(NotificationIconShell, ActiveDeletesAndAddsOnlyOnAChange) {
    auto tray = Shown();
    windows.Send(tray->WindowHandle(), platform::kTrayCallbackMessage, platform::kLeftButtonDown);
    ASSERT_FALSE(tray->ButtonsDown().Empty());

    tray->SetActive(true);
    EXPECT_THAT(shell.calls, IsEmpty()) << "same value";

    tray->SetActive(false);
    EXPECT_THAT(Commands(shell), ElementsAre("delete"));
    EXPECT_FALSE(tray->IconShown());
    EXPECT_TRUE(tray->ButtonsDown().Empty());

    shell.calls.clear();
    tray->SetActive(false);
    EXPECT_THAT(shell.calls, IsEmpty()) << "same value";

    tray->SetIcon(nullptr); // while inactive: the icon is not shown, so nothing at all
    EXPECT_THAT(shell.calls, IsEmpty());
    tray->SetActive(true);
    EXPECT_THAT(Commands(shell), ElementsAre("delete")) << "an empty icon shows nothing";
    EXPECT_FALSE(tray->IconShown());
}

TEST_F(NotificationIconShell, ARefusedAddIsRetriedByTheNextIconOrHintWrite) {
    const TIcon green(Picture::TrafficLightGreen);
    struct Case {
        const char* name;
        std::function<void(TNotificationIcon&)> retry;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"icon", [&](TNotificationIcon& tray) { tray.SetIcon(&green); }, {"delete", "add", "modify"}},
        {"hint", [](TNotificationIcon& tray) { tray.SetHint("10.0.0.1"); }, {"delete", "add"}},
        {"loaded", [](TNotificationIcon& tray) { tray.Loaded(); }, {"delete", "add", "modify"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell.calls.clear();
        shell.acceptAdds = false;
        auto tray = Make();
        tray->SetIcon(&green);
        EXPECT_THAT(Commands(shell), ElementsAre("delete", "add")) << "no modify after a refused add";
        EXPECT_FALSE(tray->IconShown());

        shell.calls.clear();
        tray->SetHint(""); // the same hint: no retry
        EXPECT_THAT(shell.calls, IsEmpty());

        shell.acceptAdds = true;
        c.retry(*tray);
        EXPECT_EQ(Commands(shell), c.calls);
        EXPECT_TRUE(tray->IconShown());
    }
}

TEST_F(NotificationIconShell, DestructionDeletesBeforeTheWindowGoesAndFiresNoEvent) {
    auto tray = Shown();
    const platform::WindowHandle window = tray->WindowHandle();
    std::optional<std::int32_t> resultDuringDelete;
    shell.onCall = [&](Command command) {
        if (command == Command::Delete) {
            resultDuringDelete = windows.Send(window, platform::kTrayCallbackMessage, platform::kLeftDoubleClick);
        }
    };
    journal.clear();

    tray.reset();

    EXPECT_THAT(journal, ElementsAre("shell delete", "default 42 45156 515", "window deallocate"));
    EXPECT_EQ(resultDuringDelete, FakeTrayWindows::DefaultResult);
    EXPECT_FALSE(windows.Exists(window));
}

TEST_F(NotificationIconShell, RecordSizeFollowsTheShellLibraryVersionAskedAtEveryFill) {
    auto tray = Shown();
    fileVersion.SetVersion(5, 0, 0, 0);
    tray->SetHint("a");
    fileVersion.SetVersion(5, 0, 0, 1);
    tray->SetHint("b");
    fileVersion.version.reset();
    tray->SetHint("c");

    ASSERT_EQ(shell.calls.size(), 3u);
    EXPECT_EQ(shell.calls[0].data.cbSize, 88u);
    EXPECT_EQ(shell.calls[1].data.cbSize, 488u);
    EXPECT_EQ(shell.calls[2].data.cbSize, 88u);
    EXPECT_EQ(fileVersion.asked.back(), "SHELL32.DLL");
}

// A balloon rides on one modify of the full record; the record's other fields stay as every fill
// makes them, and the next fill is plain again. Twice, so that the first leaves nothing behind.
TEST_F(NotificationIconShell, ABalloonIsOneModifyOfTheFullRecordWithItsFieldsAndTheNextRecordIsPlain) {
    auto tray = Shown();
    fileVersion.SetVersion(6, 0, 0, 0);
    tray->SetHint("203.0.113.7");
    for (const bool warning : {true, false}) {
        shell.calls.clear();
        const std::string title = warning ? "\"alpha\" was refused" : "\"alpha\" is up to date again";
        ASSERT_TRUE(tray->ShowBalloon(title, "Invalid Password", warning));
        tray->SetHint(warning ? "203.0.113.8" : "203.0.113.7");
        ASSERT_EQ(shell.calls.size(), 2u);
        const platform::NOTIFYICONDATAA& balloon = shell.calls[0].data;
        EXPECT_EQ(shell.calls[0].command, Command::Modify);
        EXPECT_EQ(balloon.cbSize, 488u);
        EXPECT_EQ(balloon.uFlags, 0x17u);
        EXPECT_EQ(balloon.uCallbackMessage, platform::kTrayCallbackMessage);
        EXPECT_EQ(Tip(shell.calls[0]), warning ? "203.0.113.7" : "203.0.113.8");
        EXPECT_STREQ(balloon.szInfoTitle, title.c_str());
        EXPECT_STREQ(balloon.szInfo, "Invalid Password");
        EXPECT_EQ(balloon.uTimeout, 10000u);
        EXPECT_EQ(balloon.dwInfoFlags, warning ? 2u : 1u);
        EXPECT_EQ(balloon.dwState, 0u);
        EXPECT_EQ(balloon.dwStateMask, 0u);

        const platform::NOTIFYICONDATAA& next = shell.calls[1].data;
        EXPECT_EQ(next.uFlags, 7u);
        EXPECT_EQ(next.szInfo[0], 0);
        EXPECT_EQ(next.szInfoTitle[0], 0);
        EXPECT_EQ(next.uTimeout, 0u);
        EXPECT_EQ(next.dwInfoFlags, 0u);
    }
}

TEST_F(NotificationIconShell, ABalloonCutsItsTextsToTheirFieldsAndNeedsAShownIconOnAShellThatReadsThem) {
    auto tray = Shown();
    fileVersion.SetVersion(6, 0, 0, 0);
    ASSERT_TRUE(tray->ShowBalloon(std::string(100, 't'), std::string(300, 'x'), false));
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(std::string(shell.calls[0].data.szInfoTitle), std::string(63, 't'));
    EXPECT_EQ(std::string(shell.calls[0].data.szInfo), std::string(255, 'x'));

    shell.calls.clear();
    fileVersion.SetVersion(5, 0, 0, 0);
    EXPECT_FALSE(tray->ShowBalloon("title", "text", false)) << "an old shell reads no balloon";
    tray->SetIcon(nullptr);
    fileVersion.SetVersion(6, 0, 0, 0);
    EXPECT_FALSE(tray->ShowBalloon("title", "text", false)) << "no icon shown";
    for (const ShellCall& call : shell.calls) {
        EXPECT_EQ(call.data.uFlags & platform::kRecordInfo, 0u);
    }
}

} // namespace
} // namespace quorvik::test
