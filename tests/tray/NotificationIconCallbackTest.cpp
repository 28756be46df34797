// How the shell's mouse callbacks become component events.
#include "TrayFixture.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace quorvik::test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NotificationIconCallbacks : public TrayFixture {
protected:
    std::unique_ptr<TNotificationIcon> ShownTray() {
        auto tray = Make();
        const TIcon green(Picture::TrafficLightGreen);
        tray->SetIcon(&green);
        return tray;
    }

    FakeForm mainForm{journal, "main"};
};

enum class Setup { Plain, AutoPopupMenu, MenuWithoutAutoPopup, AutoPopupMenuInactive, Disabled };

struct CallbackCase {
    const char* name;
    Setup setup;
    std::vector<ModifierKey> keysDown;
    std::vector<std::int32_t> mouseActions;
    std::vector<std::string> events;
};

// The cursor stands at 100,200 throughout; the fake window's handle is 42.
const CallbackCase callbackCases[] = {
    {"left click",
     Setup::Plain,
     {},
     {513, 514},
     {"OnMouseDown left Left 100,200", "OnClick left Left 100,200", "OnMouseUp left Left 100,200"}},
    {"left double-click",
     Setup::Plain,
     {},
     {513, 514, 515, 514},
     {"OnMouseDown left Left 100,200", "OnClick left Left 100,200", "OnMouseUp left Left 100,200", "OnDblClick",
      "OnMouseDown left Double 100,200", "OnMouseUp left Left 100,200"}},
    {"left click with Shift and Ctrl held",
     Setup::Plain,
     {ModifierKey::Shift, ModifierKey::Ctrl},
     {513, 514},
     {"OnMouseDown left Shift Ctrl Left 100,200", "OnClick left Shift Ctrl Left 100,200",
      "OnMouseUp left Shift Ctrl Left 100,200"}},
    {"mouse move with Alt held", Setup::Plain, {ModifierKey::Alt}, {512}, {"OnMouseMove Alt 100,200"}},
    {"right click without a menu",
     Setup::Plain,
     {},
     {516, 517},
     {"OnMouseDown right Right 100,200", "OnClick right Right 100,200", "OnMouseUp right Right 100,200"}},
    {"right click with an auto-popup menu",
     Setup::AutoPopupMenu,
     {},
     {516, 517},
     {"OnMouseDown right Right 100,200", "cancel mode main", "foreground 42", "process messages", "popup 100,200",
      "popup dismissed", "foreground 42", "OnMouseUp right Right 100,200"}},
    {"right click with a menu that does not pop up by itself",
     Setup::MenuWithoutAutoPopup,
     {},
     {516, 517},
     {"OnMouseDown right Right 100,200", "OnClick right Right 100,200", "OnMouseUp right Right 100,200"}},
    {"right click with an auto-popup menu while inactive",
     Setup::AutoPopupMenuInactive,
     {},
     {516, 517},
     {"OnMouseDown right Right 100,200", "OnClick right Right 100,200", "OnMouseUp right Right 100,200"}},
    {"middle click",
     Setup::Plain,
     {},
     {519, 520},
     {"OnMouseDown middle Middle 100,200", "OnMouseUp middle Middle 100,200"}},
    {"right and middle double-clicks",
     Setup::Plain,
     {},
     {518, 521},
     {"OnMouseDown right Double 100,200", "OnMouseDown middle Double 100,200"}},
    {"ups without downs",
     Setup::Plain,
     {},
     {514, 517},
     {"OnMouseUp left Left 100,200", "OnMouseUp right Right 100,200"}},
    {"a down of the other button does not make a click",
     Setup::Plain,
     {},
     {516, 514},
     {"OnMouseDown right Right 100,200", "OnMouseUp left Left 100,200"}},
    {"outside 512 to 521", Setup::Plain, {}, {0, 511, 522, 1024, -513}, {}},
    {"disabled",
     Setup::Disabled,
     {},
     {513, 514, 515},
     {"default 42 45156 513", "default 42 45156 514", "default 42 45156 515"}},
};

TEST_F(NotificationIconCallbacks, EachCallbackSequenceGivesItsEvents) {
    for (const CallbackCase& c : callbackCases) {
        SCOPED_TRACE(c.name);
        auto tray = ShownTray();
        FakePopupMenu menu(journal);
        application.mainForm = &mainForm;
        input.keysDown = {c.keysDown.begin(), c.keysDown.end()};
        switch (c.setup) {
        case Setup::Plain:
            break;
        case Setup::AutoPopupMenuInactive:
            tray->SetActive(false);
            [[fallthrough]];
        case Setup::AutoPopupMenu:
            tray->SetPopupMenu(&menu);
            break;
        case Setup::MenuWithoutAutoPopup:
            menu.autoPopup = false;
            tray->SetPopupMenu(&menu);
            break;
        case Setup::Disabled:
            tray->SetEnabled(false);
            break;
        }

        journal.clear();
        for (std::int32_t action : c.mouseActions) {
            windows.Send(tray->WindowHandle(), kTrayCallbackMessage, action);
        }
        EXPECT_EQ(journal, c.events);
        if (c.setup == Setup::AutoPopupMenu) {
            EXPECT_EQ(menu.popupComponent, tray.get());
        }
    }
}

TEST_F(NotificationIconCallbacks, OtherMessagesGetDefaultProcessingAndItsResult) {
    auto tray = ShownTray();
    journal.clear();
    EXPECT_EQ(windows.Send(tray->WindowHandle(), 0x0010, 513), FakeTrayWindows::DefaultResult);
    EXPECT_EQ(windows.Send(tray->WindowHandle(), kTrayCallbackMessage, 513), 0);
    EXPECT_EQ(journal.front(), "default 42 16 513");
}

TEST_F(NotificationIconCallbacks, CancelModeGoesToTheActiveFormBeforeTheMainForm) {
    auto tray = ShownTray();
    FakePopupMenu menu(journal);
    tray->SetPopupMenu(&menu);
    FakeForm activeForm(journal, "active");
    application.activeForm = &activeForm;
    application.mainForm = &mainForm;
    Callbacks(*tray, {516, 517});
    EXPECT_THAT(journal, ::testing::Contains("cancel mode active"));
    EXPECT_THAT(journal, ::testing::Not(::testing::Contains("cancel mode main")));
}

TEST_F(NotificationIconCallbacks, ADoubleClickRunsTheFirstEnabledDefaultTopLevelItem) {
    FakeMenuItem plain(journal, "plain", false, true);
    FakeMenuItem disabledDefault(journal, "disabled default", true, false);
    FakeMenuItem firstDefault(journal, "first default", true, true);
    FakeMenuItem secondDefault(journal, "second default", true, true);
    struct Case {
        const char* name;
        std::vector<TMenuItem*> items;
        bool hasItems;
        bool active;
        std::string doubleClick; // what stands in the journal for the double-click
    };
    const Case cases[] = {
        {"default item",
         {&plain, &disabledDefault, &firstDefault, &secondDefault},
         true,
         true,
         "item click first default"},
        {"only a disabled default", {&plain, &disabledDefault}, true, true, "OnDblClick"},
        {"inactive", {&firstDefault}, true, false, "OnDblClick"},
        {"no item list", {}, false, true, "OnDblClick"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tray = ShownTray();
        FakePopupMenu menu(journal);
        menu.items = c.items;
        menu.hasItems = c.hasItems;
        tray->SetPopupMenu(&menu);
        tray->SetActive(c.active);

        Callbacks(*tray, {515});
        EXPECT_THAT(journal, ElementsAre(c.doubleClick, "OnMouseDown left Double 100,200"));
    }
}

TEST_F(NotificationIconCallbacks, ADoubleClickReadsCursorAndKeysOnlyAfterItsHandlerReturned) {
    auto tray = ShownTray();
    tray->OnDblClick = [this](TObject*) {
        input.cursor = {7, 9};
        input.keysDown.insert(ModifierKey::Shift);
    };
    Callbacks(*tray, {515});
    EXPECT_THAT(journal, ElementsAre("OnMouseDown left Shift Double 7,9"));
}

TEST_F(NotificationIconCallbacks, FreeingThePopupMenuLeavesNoMenu) {
    auto tray = ShownTray();
    auto menu = std::make_unique<FakePopupMenu>(journal);
    tray->SetPopupMenu(menu.get());
    menu.reset();
    EXPECT_EQ(tray->PopupMenu(), nullptr);

    Callbacks(*tray, {516, 517});
    EXPECT_THAT(journal, ::testing::Contains("OnClick right Right 100,200"));
}

TEST_F(NotificationIconCallbacks, AMenuFreedWhilePendingMessagesRunIsNotShown) {
    auto tray = ShownTray();
    auto menu = std::make_unique<FakePopupMenu>(journal);
    tray->SetPopupMenu(menu.get());
    application.onProcessMessages = [&] { menu.reset(); };

    Callbacks(*tray, {516, 517});
    EXPECT_THAT(journal, ElementsAre("OnMouseDown right Right 100,200", "foreground 42", "process messages",
                                     "foreground 42", "OnMouseUp right Right 100,200"));
}

TEST_F(NotificationIconCallbacks, AnExceptionEndsTheMessageAtTheApplicationsHandler) {
    auto tray = ShownTray();
    tray->OnClick = [](TObject*, TMouseButton, TShiftState, int, int) { throw std::runtime_error("handler"); };
    Callbacks(*tray, {513, 514});
    EXPECT_THAT(journal, ElementsAre("OnMouseDown left Left 100,200", "exception handler"));
    EXPECT_EQ(application.exceptionSender, tray.get());
    ASSERT_TRUE(application.exception);
    EXPECT_THROW(std::rethrow_exception(application.exception), std::runtime_error);
    EXPECT_FALSE(tray->ButtonsDown().Contains(TMouseButton::mbLeft)) << "nothing is rolled back";

    Callbacks(*tray, {514});
    EXPECT_THAT(journal, ElementsAre("OnMouseUp left Left 100,200")) << "the next message is handled as usual";
}

TEST_F(NotificationIconCallbacks, AnExceptionInThePopupStillBringsTheWindowForward) {
    auto tray = ShownTray();
    FakePopupMenu menu(journal);
    menu.onPopup = [] { throw std::runtime_error("menu"); };
    tray->SetPopupMenu(&menu);
    Callbacks(*tray, {516, 517});
    EXPECT_THAT(journal, ElementsAre("OnMouseDown right Right 100,200", "foreground 42", "process messages",
                                     "popup 100,200", "foreground 42", "exception handler"));
}

TEST_F(NotificationIconCallbacks, ADisabledWindowIsNotBroughtForward) {
    auto tray = ShownTray();
    FakePopupMenu menu(journal);
    tray->SetPopupMenu(&menu);
    windows.enabled = false;
    Callbacks(*tray, {516, 517});
    EXPECT_THAT(journal, ::testing::Not(::testing::Contains("foreground 42")));
    EXPECT_THAT(journal, ::testing::Contains("popup 100,200"));
}

} // namespace
} // namespace quorvik::test
