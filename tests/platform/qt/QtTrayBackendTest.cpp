// The Qt side of the notification area, as far as it runs without a desktop.
#include "platform/qt/QtTrayBackend.h"
#include "platform/Picture.h"
#include "platform/qt/QtMenus.h"
#include "platform/qt/QtTrayPopupMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace qt;

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The icon's record is the full one on Linux: an older shell's would carry no balloon, and
// notify=1 would show nothing.
TEST(QtTrayFileVersion, TheShellLibraryIsOneThatReadsBalloonsAndOtherFilesHaveNoVersion) {
    QtTrayFileVersion versions;
    // Both spellings must be found, so the lookup may not depend on case.
    for (const char* shell : {"SHELL32.DLL", "shell32.dll"}) {
        SCOPED_TRACE(shell);
        const std::optional<FixedFileVersion> version = versions.FileVersion(shell);
        ASSERT_TRUE(version.has_value());
        // The upper 16 bits hold the major version: 0x00060000 gives 6, which passes, while
        // 0x00050000 gives 5 and fails.
        EXPECT_GT(version->dwFileVersionMS >> 16, 5u);
    }
    EXPECT_FALSE(versions.FileVersion("COMCTL32.DLL").has_value());
}

TEST(QtTrayShell, ActivationsBecomeTheShellsCallbackSequences) {
    EXPECT_THAT(CallbackSequenceFor(QSystemTrayIcon::Trigger), ElementsAre(513, 514));
    // This is just the second half of a double click. The gestures below put the Trigger pair 513,
    // 514 in front of it.
    EXPECT_THAT(CallbackSequenceFor(QSystemTrayIcon::DoubleClick), ElementsAre(515, 514));
    EXPECT_THAT(CallbackSequenceFor(QSystemTrayIcon::Context), ElementsAre(516, 517));
    EXPECT_THAT(CallbackSequenceFor(QSystemTrayIcon::MiddleClick), ElementsAre(519, 520));
    EXPECT_THAT(CallbackSequenceFor(QSystemTrayIcon::Unknown), IsEmpty());
}

// A host's Activate is the user's "open": the shell's sequence for a left double-click, which the
// component turns into one OnDblClick. A host that sends Activate twice for a double-click (the
// Xfce panel) must not open twice, and a later Activate is a gesture of its own.
TEST(QtTrayGestures, AHostsActivationIsOneDoubleClickPerGesture) {
    using std::chrono::milliseconds;
    const std::vector<std::int32_t> doubleClick{513, 514, 515, 514};
    // An activation from the host within 400 ms of the one that opened a gesture belongs to that
    // gesture.
    QtTrayGestures gestures(milliseconds(400));
    const QtTrayGestures::Clock::time_point start{};
    // Times are passed in as offsets from a fixed start, so the test never waits for a real clock.
    const auto host = [&](int atMilliseconds) {
        return gestures.CallbacksFor(QSystemTrayIcon::Trigger, ActivationSource::TrayHost,
                                     start + milliseconds(atMilliseconds));
    };
    EXPECT_EQ(host(0), doubleClick);
    EXPECT_THAT(host(250), IsEmpty()) << "the second click of the same double-click";
    // This comes 250 ms after the dropped activation but 500 ms after the one that opened, so the
    // interval counts from the start of the gesture and a dropped activation does not extend it.
    EXPECT_EQ(host(500), doubleClick) << "a third click begins a new gesture";
    EXPECT_EQ(host(1000), doubleClick) << "a single click, later, is a gesture of its own";
    // 401 ms after the gesture at 1000 is just past the interval.
    EXPECT_EQ(host(1401), doubleClick);
}

TEST(QtTrayGestures, ClicksOnTheIconsOwnWindowAndTheHostsMenuCallsKeepTheirButtons) {
    QtTrayGestures gestures(std::chrono::milliseconds(400));
    // All calls share one instant, which shows that the interval is not applied to these sources
    // and buttons: nothing is dropped although no time passes.
    const auto at = QtTrayGestures::Clock::time_point{};
    for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context,
                              QSystemTrayIcon::MiddleClick}) {
        EXPECT_EQ(gestures.CallbacksFor(reason, ActivationSource::IconWindow, at), CallbackSequenceFor(reason))
            << reason;
    }
    EXPECT_EQ(gestures.CallbacksFor(QSystemTrayIcon::Context, ActivationSource::TrayHost, at),
              (std::vector<std::int32_t>{516, 517}));
    EXPECT_EQ(gestures.CallbacksFor(QSystemTrayIcon::MiddleClick, ActivationSource::TrayHost, at),
              (std::vector<std::int32_t>{519, 520}));
}

TEST(QtTrayShell, TipIsReadUpToTheZeroWithinWhatTheRecordSizeCovers) {
    struct Case {
        const char* name;
        std::uint32_t cbSize;
        std::string bytes; // szTip's content, without its terminator unless given
        QString tip;
    };
    // A tip keeps one byte for its zero: the full record holds 127 characters, and the 88-byte one
    // has room for 64 bytes, so 100 letters are read as 63.
    const Case cases[] = {
        {"address", 488, "10.0.0.1", "10.0.0.1"},
        {"full record, longest tip", 488, std::string(127, 'a'), QString(127, 'a')},
        {"old record ends after 64 bytes", 88, std::string(100, 'b'), QString(63, 'b')},
        {"UTF-8", 88, "caf\xc3\xa9", QString::fromUtf8("caf\xc3\xa9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record starts zeroed, and this supplies the terminator, because the copy below
        // brings none.
        NOTIFYICONDATAA data{};
        data.cbSize = c.cbSize;
        std::memcpy(data.szTip, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(TipText(data), c.tip);
    }
}

TEST(QtTrayWindows, MessagesReachTheirWindowUntilItIsFreed) {
    QtTrayWindows windows;
    std::vector<std::int32_t> seen;
    const WindowHandle first = windows.OpenMessageWindow([&](WindowMessage& message) {
        seen.push_back(message.lParam);
        // What the handler stores here is what Deliver returns to its caller.
        message.result = 5;
    });
    const WindowHandle second = windows.OpenMessageWindow([](WindowMessage&) {});
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);

    EXPECT_EQ(windows.Deliver(first, {kTrayCallbackMessage, 0, 513, 0}), 5);
    EXPECT_TRUE(windows.IsEnabled(first));
    windows.CloseMessageWindow(first);
    // After closing, the handler must not run: the result is 0, and 514 is absent from seen.
    EXPECT_EQ(windows.Deliver(first, {kTrayCallbackMessage, 0, 514, 0}), 0);
    EXPECT_FALSE(windows.IsEnabled(first));
    EXPECT_THAT(seen, ElementsAre(513));
}

TEST(QtTrayWindows, AWindowMayFreeItselfWhileHandlingAMessage) {
    QtTrayWindows windows;
    // The handle is known only once OpenMessageWindow has returned, so the handler captures this
    // variable by reference and reads it when the message arrives.
    WindowHandle self = 0;
    std::string captured = "kept alive while it runs";
    std::string seen;
    // captured is held by value inside the handler. If closing the window destroyed the handler
    // during its own call, the read after the close would touch freed memory.
    self = windows.OpenMessageWindow([&windows, &self, &seen, captured](WindowMessage&) {
        windows.CloseMessageWindow(self);
        seen = captured; // reads the handler's own state after its window is gone
    });
    windows.Deliver(self, {kTrayCallbackMessage, 0, 515, 0});
    EXPECT_EQ(seen, "kept alive while it runs");
}

TEST(QtTrayShell, AnAddIsRefusedWhereNoTrayIsAvailable) {
    // The test means something only without a tray, so it stops here if one is present.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";

    QtTrayWindows windows;
    QtTrayShell shell(windows);
    NOTIFYICONDATAA data{};
    data.hWnd = windows.OpenMessageWindow([](WindowMessage&) {});
    data.uFlags = kRecordMessage | kRecordIcon | kRecordTip;
    data.hIcon = static_cast<std::uint32_t>(Picture::TrafficLightUnlit);
    EXPECT_FALSE(shell.AddIcon(data));
    // The refused add must leave no half-made icon behind: modifying does nothing, and the next
    // add is refused again.
    shell.ModifyIcon(data); // nothing was added to modify
    EXPECT_FALSE(shell.AddIcon(data));
}

// Answers the menu that is about to open with one key once it is up; closes it after five
// seconds at the latest, so that a menu that ignores the key cannot hang the test.
void AnswerMenu(QMenu& menu, QAction* choose, Qt::Key key) {
    QTimer::singleShot(5000, &menu, &QMenu::close);
    QObject::connect(
        &menu, &QMenu::aboutToShow, &menu,
        [&menu, choose, key] {
            // aboutToShow comes before the menu is on screen, so the key is put off with a zero
            // timer and sent from the menu's own event loop.
            QTimer::singleShot(0, &menu, [&menu, choose, key] {
                // Without an item to choose, the key goes to the menu as it is, as for Escape.
                if (choose) {
                    menu.setActiveAction(choose);
                }
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(&menu, &press);
            });
        },
        Qt::SingleShotConnection);
}

TEST(QtTrayPopupMenu, TheChosenItemIsClickedOnceTheMenuHasClosed) {
    QtTrayPopupMenu menu(nullptr);
    std::vector<std::string> clicks;
    // The reference is used after a second item has been added, so items must keep their address
    // as the menu grows.
    QtTrayMenuItem& open = menu.AddItem("Open", [&] { clicks.push_back("open"); });
    QtTrayMenuItem& quit = menu.AddItem("Quit", [&] {
        // This runs inside the click and so proves that the menu closed before the item was
        // clicked.
        EXPECT_FALSE(menu.Menu().isVisible());
        clicks.push_back("quit");
    });
    open.SetDefault(true);
    EXPECT_TRUE(open.Default());
    EXPECT_FALSE(quit.Default());
    ASSERT_EQ(menu.Items()->size(), 2u);

    AnswerMenu(menu.Menu(), &quit.Action(), Qt::Key_Return);
    menu.Popup(10, 10);
    AnswerMenu(menu.Menu(), nullptr, Qt::Key_Escape);
    menu.Popup(10, 10);
    EXPECT_THAT(clicks, ElementsAre("quit")) << "Escape dismisses without a click";
}

TEST(QtTrayPopupMenu, AnErrorInTheItemsClickLeavesPopup) {
    QtTrayPopupMenu menu(nullptr);
    QtTrayMenuItem& item = menu.AddItem("Fail", [] { throw std::runtime_error("click"); });
    AnswerMenu(menu.Menu(), &item.Action(), Qt::Key_Return);
    // No guard is involved at this level: the exception passes out of Popup to its caller.
    EXPECT_THROW(menu.Popup(10, 10), std::runtime_error);
}

// The menu made from its description: separators where they stand, the default item, and the
// tick and enabled state read as each opening begins; the chosen item clicked after it closed.
TEST(QtMenus, TheDescribedMenuHasItsSeparatorsDefaultAndTheStatesReadAtEachOpening) {
    QtTrayWindows windows;
    QtTrayShell shell(windows);
    ExceptionGuard guard;
    QtMenus menus(shell, guard);
    // The menu's entries refer to these flags, so they are declared before it and must outlive it.
    bool ticked = false;
    bool enabled = false;
    std::vector<std::string> clicks;
    std::vector<MenuEntry> entries;
    entries.push_back(MenuEntry::Item("Sh&ow", [&] { clicks.emplace_back("show"); }).AsDefault());
    entries.push_back(MenuEntry::Separator());
    entries.push_back(
        MenuEntry::Item("&Login", [&] { clicks.emplace_back("login"); }).CheckedWhen([&] { return ticked; }));
    entries.push_back(MenuEntry::Item("Host &Settings\u2026", [&] { clicks.emplace_back("host"); }).EnabledWhen([&] {
        return enabled;
    }));
    std::unique_ptr<TPopupMenu> made = menus.CreateTrayMenu(nullptr, std::move(entries));
    // The cast relies on this backend creating its tray menus as QtTrayPopupMenu.
    QMenu& menu = static_cast<QtTrayPopupMenu&>(*made).Menu();

    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "Sh&ow");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QString::fromUtf8("Host &Settings…"));
    EXPECT_EQ(menu.defaultAction(), actions[0]) << "drawn in bold";
    EXPECT_FALSE(actions[0]->isCheckable());
    EXPECT_TRUE(actions[2]->isCheckable());
    // Actions count the separator and items do not, so the numbers differ from here on: "Host
    // Settings" is action 3 but item 2.
    ASSERT_EQ(made->Items()->size(), 3u) << "separators are no items";
    EXPECT_TRUE((*made->Items())[0]->Default());
    EXPECT_FALSE((*made->Items())[2]->Enabled());

    for (const bool state : {true, false, true}) {
        SCOPED_TRACE(state);
        ticked = enabled = state;
        // Starting from the opposite value makes the checks below fail if the menu never opened or
        // the reading never ran.
        bool tickedWhenShown = !state;
        bool enabledWhenShown = !state;
        // Connected before AnswerMenu, so its timer is queued first and the states are read before
        // Return closes the menu.
        QObject::connect(
            &menu, &QMenu::aboutToShow, &menu,
            [&] {
                QTimer::singleShot(0, &menu, [&] {
                    tickedWhenShown = actions[2]->isChecked();
                    enabledWhenShown = actions[3]->isEnabled();
                });
            },
            Qt::SingleShotConnection);
        // Login is the item chosen in each round because it stays enabled, while "Host Settings"
        // is disabled in the second.
        AnswerMenu(menu, actions[2], Qt::Key_Return);
        made->Popup(10, 10);
        EXPECT_EQ(tickedWhenShown, state);
        EXPECT_EQ(enabledWhenShown, state);
    }
    EXPECT_THAT(clicks, ElementsAre("login", "login", "login"));
    EXPECT_FALSE(menu.isVisible());
}

// Where a tray host shows the menu itself, a chosen item is clicked from the event loop, through
// the guard; inside Popup it is clicked once, after the menu closed.
TEST(QtMenus, AnItemTriggeredOutsidePopupIsClickedLaterThroughTheGuard) {
    QtTrayWindows windows;
    QtTrayShell shell(windows);
    ExceptionGuard guard;
    int errors = 0;
    guard.SetSink([&](std::exception_ptr) { ++errors; });
    QtMenus menus(shell, guard);
    int clicks = 0;
    std::vector<MenuEntry> entries;
    entries.push_back(MenuEntry::Item("&Fail", [&] {
        ++clicks;
        throw std::runtime_error("click");
    }));
    std::unique_ptr<TPopupMenu> made = menus.CreatePopupMenu(nullptr, std::move(entries));
    QAction* action = static_cast<QtTrayPopupMenu&>(*made).Menu().actions().at(0);
    for (int round = 1; round <= 2; ++round) {
        // Triggering the action directly stands for a host that shows the menu itself, with no
        // Popup call to run the click afterwards.
        action->trigger();
        EXPECT_EQ(clicks, round - 1) << "not from inside the host's call";
        // The click was only queued. It runs here, and its exception must end at the sink instead
        // of leaving processEvents. The second round shows that an error does not block later
        // clicks.
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, round);
        EXPECT_EQ(errors, round);
    }
}

} // namespace
} // namespace quorvik::test
