// The notification icon's menu and the host lists' context menus, on fakes: what they hold, what
// each item does, and Update All Now through the one client.

#include "MainWindowFixture.h"

#include "app/WindowMenus.h"
#include "platform/TrayNotifyIconData.h"

#include <gmock/gmock.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// What the tray menu is expected to show, top to bottom. Position counts: the tick test appends
// its mark to entry 4, so an item added above Start at Login must move that index too.
const Lines kTrayMenu{"Sh&ow Quorvik (default)",
                      "&Update All Now",
                      "Host &Settings\u2026",
                      "Se&ttings\u2026",
                      "Start at &Login",
                      "-",
                      "E&xit"};

// A test calls StartWith first, then sets Menu().pick, then right-clicks. The pick has to be in
// place before the click, and one opening uses it up, so each further choice sets it again.
class TrayMenu : public CycleFixture {
protected:
    // The hosts text lands straight after the [config] lines, so it has to begin with a section
    // header of its own. An empty string starts the window without hosts.
    void StartWith(const std::string& hosts) {
        SetAddress("192.0.2.7");
        WriteSettings("[config]\nconnection=1\n" + hosts);
        Start();
    }
    // The user's gestures on the notification icon, as the shell reports them.
    void OnIcon(std::vector<std::int32_t> callbacks) {
        for (const std::int32_t callback : callbacks) {
            trayWindows.Send(window->SysTray->WindowHandle(), platform::kTrayCallbackMessage, callback);
        }
    }
    void RightClickIcon() { OnIcon({platform::kRightButtonDown, platform::kRightButtonUp}); }
    // Dereferences the pointer unchecked, so it is for use after StartWith.
    FakeMenu& Menu() { return *menus.tray; }
};

TEST_F(TrayMenu, ARightClickOnTheIconOpensItAtTheCursorWithTheTickReadAtEachOpening) {
    StartWith("[alpha]\npassword=pw\n");
    ASSERT_NE(menus.tray, nullptr);
    trayInput.cursor = {640, 470};
    // Off, on, off: the third round shows that a tick once drawn goes away again.
    for (const bool on : {false, true, false}) {
        SCOPED_TRACE(on);
        // Changed behind the menu's back, not through its item, so only a fresh reading at the
        // opening can show the right state.
        startAtLogin.on = on;
        RightClickIcon();
        // A fresh copy each round, so that the mark of one round does not carry over into the
        // next.
        Lines expected = kTrayMenu;
        expected[4] += on ? " [x]" : "";
        EXPECT_EQ(Menu().shown, expected);
    }
    EXPECT_THAT(Menu().openedAt, ElementsAre(std::pair{640, 470}, std::pair{640, 470}, std::pair{640, 470}));
}

TEST_F(TrayMenu, ADoubleClickOnTheIconRunsShowQuorvikWhichBringsTheWindowBack) {
    StartWith("");
    // Drops what starting the window recorded, so that the list below holds the double-clicks'
    // calls alone.
    application.calls.clear();
    for (int round = 0; round < 2; ++round) {
        OnIcon(
            {platform::kLeftButtonDown, platform::kLeftButtonUp, platform::kLeftDoubleClick, platform::kLeftButtonUp});
    }
    // One pair of calls per round: the plain press and release that come before the double-click
    // add none of their own.
    EXPECT_THAT(application.calls, ElementsAre("Restore", "BringToFront", "Restore", "BringToFront"));
    EXPECT_THAT(Menu().openedAt, IsEmpty()) << "a double-click opens no menu";
    application.calls.clear();
    // Picked by the bare caption; "(default)" belongs only to the menu's description.
    Menu().pick = "Sh&ow Quorvik";
    RightClickIcon();
    EXPECT_THAT(application.calls, ElementsAre("ProcessMessages", "Restore", "BringToFront"))
        << "the menu opens once pending messages are handled";
}

TEST_F(TrayMenu, ExitClosesTheMainWindowAsItsCloseButtonDoes) {
    StartWith("");
    Menu().pick = "E&xit";
    RightClickIcon();
    EXPECT_EQ(mainWindowCloses, 1);
    // No pick is set this time, so the menu opens and closes without a choice and the count stays
    // at 1.
    RightClickIcon();
    EXPECT_EQ(mainWindowCloses, 1) << "a menu dismissed does nothing";
}

TEST_F(TrayMenu, StartAtLoginTurnsOnAndOffAndSaysWhenItCannot) {
    StartWith("");
    // The second round shows that switching off leaves the item able to switch on again.
    for (int round = 0; round < 2; ++round) {
        Menu().pick = "Start at &Login";
        RightClickIcon();
        EXPECT_TRUE(startAtLogin.on);
        Menu().pick = "Start at &Login";
        RightClickIcon();
        EXPECT_FALSE(startAtLogin.on);
    }
    EXPECT_THAT(startAtLogin.turns, ElementsAre(true, false, true, false));
    EXPECT_THAT(dialogs.shown, IsEmpty());

    // Start at login is off after the rounds above, so this choice tries to turn it on, fails, and
    // has to leave it off.
    startAtLogin.failWith = "the autostart folder is read-only";
    Menu().pick = "Start at &Login";
    RightClickIcon();
    // An assertion that ends the test, since the next lines index the first dialog.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "warning");
    EXPECT_EQ(dialogs.shown[0].text, "Quorvik could not be set to start at login: the autostart folder is read-only");
    EXPECT_FALSE(startAtLogin.on);
}

// The two hosts differ only in name. In the server address %h becomes the host's name and %i the
// address to set, so alpha's request reads h=alpha&to=192.0.2.7.
const std::string kCustomHosts = "[alpha]\npassword=s3cr:t\nprotocol=custom\nserver=https://upd.test/set?h=%h&to=%i\n"
                                 "[bravo]\npassword=s3cr:t\nprotocol=custom\nserver=https://upd.test/set?h=%h&to=%i\n";

// alpha is refused and held, bravo is confirmed: neither is due. Update All Now sends both, alpha
// first, bravo once alpha's exchange has ended, and does so again the second time.
TEST_F(TrayMenu, UpdateAllNowSendsEveryHostHeldOnesTooOneAfterAnother) {
    StartWith(kCustomHosts);
    Tick();
    ASSERT_EQ(Sent(), 1u);
    Answer("", 401);
    Tick();
    ASSERT_EQ(Sent(), 2u);
    Answer("");
    ASSERT_FALSE(Read("alpha", "refused", "").empty());
    Wait(31min);
    ASSERT_EQ(Sent(), 2u) << "a held host and an up-to-date one";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Counted afresh each round: the first goes from 2 requests to 4, the second from 4 to 6.
        const std::size_t before = Sent();
        Menu().pick = "&Update All Now";
        RightClickIcon();
        // No Tick comes between the choice and this check: alpha's request leaves at once.
        ASSERT_EQ(Sent(), before + 1);
        EXPECT_THAT(http.requests.back().url, HasSubstr("h=alpha"));
        Tick();
        EXPECT_EQ(Sent(), before + 1) << "bravo waits for alpha's exchange";
        // Refused again, which must not keep bravo from its turn and leaves alpha held for the
        // second round.
        Answer("", 401);
        Tick();
        ASSERT_EQ(Sent(), before + 2);
        EXPECT_THAT(http.requests.back().url, HasSubstr("h=bravo"));
        Answer("");
        Wait(5s);
        EXPECT_EQ(Sent(), before + 2) << "each once";
    }
}

// Chosen before the first tick, while no address is known yet, it waits for the tick's address.
TEST_F(TrayMenu, UpdateAllNowWaitsForAnAddressAndPassesOverAHostDeletedWhileItWaited) {
    StartWith(kCustomHosts);
    Menu().pick = "&Update All Now";
    RightClickIcon();
    EXPECT_EQ(Sent(), 0u);
    Tick();
    ASSERT_EQ(Sent(), 1u);
    EXPECT_THAT(http.requests.back().url, HasSubstr("h=alpha&to=192.0.2.7"));
    // Bravo is deleted while alpha's request is still unanswered, so it is still waiting for its
    // turn at that moment.
    controls.lstHosts.UserSelect("bravo");
    // Set before the click, because the delete button asks its question while the click is being
    // handled.
    dialogs.AnswerQuestion(platform::Answer::Yes);
    controls.cmdDelete.Click();
    Answer("");
    // Time enough for ticks that would have sent bravo, had it stayed in the queue; the count
    // remains 1.
    Wait(3s);
    EXPECT_EQ(Sent(), 1u);
}

// Host Settings and the lists' context menus, with the actions recorded.
class WindowMenusTest : public ::testing::Test {
protected:
    WindowMenusTest() {
        for (const char* name : {"alpha", "bravo", "charlie"}) {
            lists.Add(name);
        }
    }
    // The actions capture this fixture and append to done, so they must not be called after it is
    // gone.
    WindowMenuActions Recording() {
        return {.showWindow = [this] { done.emplace_back("show"); },
                .updateAll = [this] { done.emplace_back("update all"); },
                .openHostSettings = [this](const std::string& host) { done.push_back("host settings " + host); },
                .openSettings = [this] { done.emplace_back("settings"); },
                .exit = [this] { done.emplace_back("exit"); }};
    }

    FakeHostList hostsBox;
    FakeHostList statusBox;
    // Declared after the two boxes because members are built in declaration order and this one is
    // constructed from them.
    HostLists lists{hostsBox, statusBox};
    FakeMenus menus;
    ScriptedDialogs dialogs;
    Lines done;
};

TEST_F(WindowMenusTest, HostSettingsIsForTheHostsPagesSelectionElseTheStatusPagesElseTheFirstHost) {
    WindowMenus windowMenus(menus, nullptr, lists, nullptr, dialogs, Recording());
    FakeMenu& tray = *menus.tray;
    // Nothing is selected in either list yet, so the first host, alpha, is taken.
    tray.Choose("Host &Settings\u2026");
    statusBox.UserSelect("charlie");
    tray.Choose("Host &Settings\u2026");
    // Charlie is still selected on the Status page, so bravo shows that the Hosts page's selection
    // goes first.
    hostsBox.UserSelect("bravo");
    tray.Choose("Host &Settings\u2026");
    tray.Choose("Se&ttings\u2026");
    tray.Choose("&Update All Now");
    tray.Choose("E&xit");
    EXPECT_THAT(done, ElementsAre("host settings alpha", "host settings charlie", "host settings bravo", "settings",
                                  "update all", "exit"));
    EXPECT_THAT(tray.Describe(), ElementsAre("Sh&ow Quorvik (default)", "&Update All Now", "Host &Settings\u2026",
                                             "Se&ttings\u2026", "-", "E&xit"))
        << "no Start at Login where the platform has none";
}

TEST_F(WindowMenusTest, HostSettingsIsDisabledWithoutHosts) {
    // A second HostLists to which nothing is added; the fixture's own already has three hosts.
    HostLists empty{hostsBox, statusBox};
    WindowMenus windowMenus(menus, nullptr, empty, nullptr, dialogs, Recording());
    FakeMenu& tray = *menus.tray;
    EXPECT_EQ(tray.Describe()[2], "Host &Settings\u2026 (disabled)");
    EXPECT_FALSE((*tray.Items())[2]->Enabled());
    // Choosing the disabled item must not reach the recorded actions.
    tray.Choose("Host &Settings\u2026");
    EXPECT_THAT(done, IsEmpty());
}

TEST_F(WindowMenusTest, EachListsContextMenuAndTheHostsPagesDoubleClickOpenTheRowsHostSettings) {
    WindowMenus windowMenus(menus, nullptr, lists, nullptr, dialogs, Recording());
    ASSERT_EQ(menus.popups.size(), 2u);
    FakeMenu& hostsMenu = *menus.popups[0];
    FakeMenu& statusMenu = *menus.popups[1];
    EXPECT_THAT(hostsMenu.Describe(), ElementsAre("Host &Settings\u2026 (default)"));
    for (int round = 0; round < 2; ++round) {
        // Both picks are set again each round, since an opening uses them up.
        hostsMenu.pick = statusMenu.pick = "Host &Settings\u2026";
        hostsBox.UserRightClick("charlie", 30, 40);
        statusBox.UserRightClick("alpha", 50, 60);
        hostsBox.UserDoubleClick("bravo");
        statusBox.UserDoubleClick("charlie");
    }
    EXPECT_THAT(hostsMenu.openedAt, ElementsAre(std::pair{30, 40}, std::pair{30, 40}));
    EXPECT_THAT(statusMenu.openedAt, ElementsAre(std::pair{50, 60}, std::pair{50, 60}));
    // Three entries a round, in the order of the gestures; the double-click on charlie in the
    // Status list adds no fourth.
    EXPECT_THAT(done, ElementsAre("host settings charlie", "host settings alpha", "host settings bravo",
                                  "host settings charlie", "host settings alpha", "host settings bravo"))
        << "the Status page's list opens nothing on a double-click";
}

TEST_F(WindowMenusTest, OnceTheMenusAreGoneTheListsAskForNone) {
    // Held by pointer so that it can be destroyed while the boxes live on and still receive
    // clicks.
    auto windowMenus = std::make_unique<WindowMenus>(menus, nullptr, lists, nullptr, dialogs, Recording());
    windowMenus.reset();
    hostsBox.UserRightClick("alpha", 1, 2);
    statusBox.UserRightClick("alpha", 1, 2);
    hostsBox.UserDoubleClick("bravo");
    EXPECT_THAT(done, IsEmpty());
}

} // namespace
} // namespace quorvik::test
