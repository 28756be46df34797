// The form dialog on the real window system (under Wine on a private X server), driven from inside
// its own message loop as a user drives it: what a screen reader finds in the window tree (each
// control's label right before it, the tab order), typing, picking, ticking and the dialog's
// buttons, the handlers' changes to the fields and the outcome line, and how the dialog ends.

#include "platform/win32/Win32FormDialog.h"
#include "platform/win32/Win32Dialogs.h"

#include "Win32Pump.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorvik::test {
namespace {

using namespace win32;
using platform::FieldKind;
using platform::FormResult;

// The text is read through WM_GETTEXT, because the window belongs to this process, so an edit
// gives its contents, a masked one included, and not just a caption. Text beyond 511 bytes is cut
// off, and a failed call leaves the zeroed buffer, that is, an empty string.
std::string TextOf(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Gives the class name as registered, such as "Static", "Edit" or "ComboBox", which the tests
// compare letter for letter.
std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

LONG StyleOf(HWND window) {
    return GetWindowLongA(window, GWL_STYLE);
}

// Lists the direct children from the top of the z-order down, which is also the order the dialog
// manager tabs in. Hidden and disabled controls are included, so a test can find a row that is not
// showing.
std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// Takes the first child whose text matches exactly, the ampersand of a caption included. An edit's
// contents count as its text too. When nothing matches, the failure is recorded but the step goes
// on with a null handle.
HWND ChildWithText(HWND dialog, const std::string& text) {
    for (HWND child : Children(dialog)) {
        if (TextOf(child) == text) {
            return child;
        }
    }
    ADD_FAILURE() << "no control \"" << text << "\"";
    return nullptr;
}

// A field's control: the window right after its label, which is what names it.
HWND FieldAfter(HWND dialog, const std::string& label) {
    // A null from the search is passed on, so a missing label is reported once and GetWindow is
    // not asked about it.
    HWND found = ChildWithText(dialog, label);
    return found ? GetWindow(found, GW_HWNDNEXT) : nullptr;
}

// The outcome line: the one static that is no field's label, right before the dialog's buttons.
HWND OutcomeLine(HWND dialog) {
    HWND line = nullptr;
    for (HWND child : Children(dialog)) {
        // A field's label must keep its ampersand as a mnemonic, so it cannot carry SS_NOPREFIX;
        // that style therefore tells the outcome line from the labels, even while it is hidden and
        // empty. If several statics had it, the last would win.
        if (ClassOf(child) == "Static" && (StyleOf(child) & SS_NOPREFIX)) {
            line = child;
        }
    }
    EXPECT_NE(line, nullptr);
    return line;
}

RECT PlaceInDialog(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    // A RECT is laid out as two POINTs, hence the count of 2. Both corners go from screen to the
    // parent's client coordinates, so places can be compared even if the dialog itself has moved.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

int ClientHeight(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    // A client rectangle starts at 0,0, so its bottom is the height.
    return client.bottom;
}

// The controls that Tab visits, from the one with the focus round to it again.
std::vector<HWND> TabOrder(HWND dialog) {
    std::vector<HWND> order;
    // Needs a focused control to start from; without one the list stays empty. Callers that care
    // about the order must ask before they move the focus.
    HWND first = GetFocus();
    // GetNextDlgTabItem passes over hidden and disabled controls and wraps round at the end. The
    // limit of 40 ends the walk if it falls into a cycle that never comes back to the first
    // control.
    for (HWND at = first; at && order.size() < 40; at = GetNextDlgTabItem(dialog, at, FALSE)) {
        // The start is met twice: on the first pass the list is still empty and it is added, on
        // the second the round is complete.
        if (!order.empty() && at == first) {
            break;
        }
        order.push_back(at);
    }
    return order;
}

// Each character is sent, not posted, so the edit and the change handler are done with it before
// the next one goes in. The text lands at the edit's selection, and the focus does not move.
void Type(HWND edit, const std::string& text) {
    for (const char c : text) {
        // Without the cast a byte such as E9 would be sign-extended where char is signed, and
        // would arrive as a different character code.
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
    }
}

// Posted, so that the key passes through the dialog's message loop, where the dialog manager turns
// Enter and Escape into commands; a sent message would go straight to the control. The effect
// comes after the step returns and has to be checked in the next one.
void PressKey(HWND target, UINT key) {
    PostMessageA(target, WM_KEYDOWN, key, 1);
    // Bits 30 and 31 say that the key was down and is now being released; the low word is a repeat
    // count of 1.
    PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

// Alt with a letter, as the keyboard gives it to the window with the focus.
void AltWith(char letter) {
    // Bit 29 of a key message's lParam says that Alt is held.
    constexpr LPARAM kAltDown = 1 << 29;
    // Posted for the same reason as in PressKey: the dialog manager looks for mnemonics as the
    // message loop hands it the message. The focus has moved by the next step, not by the next
    // line.
    PostMessageA(GetFocus(), WM_SYSCHAR, static_cast<WPARAM>(letter), kAltDown | 1);
}

// Enter in that field, as the user presses it there: the focus goes there first, which gives the
// default back to OK from a push button that had the focus.
void EnterIn(HWND field) {
    // TRUE says that the first parameter is a window handle and not a direction. The message is
    // sent, so the focus and the default button are settled before the posted Enter is read.
    SendMessageA(GetParent(field), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    PressKey(field, VK_RETURN);
}

// A click with the mouse, which also takes the focus to the button.
void Click(HWND button) {
    // BM_CLICK is sent, so the button's handler has run by the time this returns and a step can
    // check its effects on the next line.
    SendMessageA(button, BM_CLICK, 0, 0);
}

// The button's own notice that it was pressed, with the focus left where it is.
void Press(HWND button) {
    // This is the WM_COMMAND a button sends its parent: control id in the low word, notification
    // code in the high word, the button's handle as lParam. A test uses it when the focus must
    // stay in a field that the handler is about to hide.
    SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// The windows whose name the system said had changed, while a test listens.
std::vector<HWND>* renamed = nullptr;

void CALLBACK KeepRenamed(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD) {
    // Parts of a window raise the same event with other object ids, so those are dropped. The
    // pointer is null unless a test is listening, and a late event is then ignored.
    if (object == OBJID_WINDOW && renamed) {
        renamed->push_back(window);
    }
}

// Keeps the last tooltip window seen and goes on with the enumeration; returning FALSE would stop
// it.
BOOL CALLBACK KeepTooltip(HWND window, LPARAM found) {
    if (ClassOf(window) == TOOLTIPS_CLASSA) {
        *reinterpret_cast<HWND*>(found) = window;
    }
    return TRUE;
}

std::string TipOf(HWND dialog, HWND control) {
    HWND tip = nullptr;
    // A tooltip is a popup window and not a child of the dialog, so it has to be looked for among
    // the thread's top-level windows.
    EnumThreadWindows(GetCurrentThreadId(), &KeepTooltip, reinterpret_cast<LPARAM>(&tip));
    EXPECT_NE(tip, nullptr);
    char text[512] = {};
    TTTOOLINFOA tool{};
    // This size leaves out the structure's last, reserved member, and the common controls accept
    // it both before and from version 6.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = dialog;
    // The tool is looked up by the pair of owner window and id, so this finds a hint registered
    // with the dialog as owner and the control's handle as id. If there is no such tool the buffer
    // stays empty, so "" means no hint as well as no tool.
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return text;
}

// Runs the steps one per tick of a timer inside the dialog's own message loop, once the dialog of
// that title is up; a tick comes only after every message that a step posted was handled. A dialog
// still open well after the last step is cancelled, and the test fails, rather than hang.
class FormDriver {
public:
    using Step = std::function<void(HWND dialog)>;

    // Make the driver just before the call to Form and on the same thread: Form does not return
    // until the dialog ends, and the timer is the way into it. There can be one driver at a time,
    // because the plain timer callback finds its object through the static pointer.
    FormDriver(std::string title, std::vector<Step> steps) : title_(std::move(title)), steps_(std::move(steps)) {
        current_ = this;
        // With no window given, the timer's messages go to this thread's queue, and the dialog's
        // own loop dispatches them to Tick about every 20 ms.
        timer_ = SetTimer(nullptr, 0, 20, &FormDriver::Tick);
    }
    // Runs at the end of the scope, after Form has returned. A dialog that ended too early shows
    // up here as fewer steps run than given.
    ~FormDriver() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
        EXPECT_EQ(next_, steps_.size()) << "steps run";
        EXPECT_FALSE(stuck_) << "the dialog stayed open after the last step";
    }
    // A copy would kill the same timer and clear the same static pointer a second time.
    FormDriver(const FormDriver&) = delete;
    FormDriver& operator=(const FormDriver&) = delete;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        FormDriver* self = current_;
        // A step that runs the message loop itself must not see the next step start inside it.
        if (!self || self->running_) {
            return;
        }
        // The dialog is found by its title alone, so each test gives its form a title of its own.
        // Ticks before it is visible do nothing and are not counted as idle.
        HWND dialog = FindWindowA(nullptr, self->title_.c_str());
        if (!dialog || !IsWindowVisible(dialog)) {
            return;
        }
        if (self->next_ < self->steps_.size()) {
            self->running_ = true;
            // The index moves on before the step runs, so a step that ends the dialog still counts
            // as run in the destructor's check.
            self->steps_[self->next_++](dialog);
            self->running_ = false;
        } else if (++self->idleTicks_ > 100) {
            // Idle ticks are counted only after the last step, so at 20 ms each this comes after
            // roughly two seconds. The cancel is posted again on further ticks until the dialog is
            // gone.
            self->stuck_ = true;
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    }

    static inline FormDriver* current_ = nullptr;
    std::string title_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int idleTicks_ = 0;
    bool stuck_ = false;
    bool running_ = false;
    UINT_PTR timer_ = 0;
};

// Sets just what every field needs; limits, choices, hint and visibility keep the defaults of
// FormField, and callers change them on the field they have just added.
platform::FormField Field(std::string id, FieldKind kind, std::string label, std::string text = {}) {
    platform::FormField field;
    field.id = std::move(id);
    field.kind = kind;
    field.label = std::move(label);
    field.text = std::move(text);
    return field;
}

// A host's setup as the dialogs ask for it: every kind of field, and buttons of the dialog's own.
platform::FormRequest SetupRequest(const std::string& title) {
    platform::FormRequest request;
    request.title = title;
    // The text of a choice field names the entry to select: "Custom URL" is the second choice, and
    // the first test expects index 1.
    request.fields.push_back(Field("provider", FieldKind::Choice, "&Provider", "Custom URL"));
    // The escape ends before the r, which is no hex digit, so this is the single byte E9. It is
    // not valid UTF-8 by itself, so the form's text here is in a single-byte code page.
    request.fields.back().choices = {"Built-in service", "Custom URL", "Z\xE9ro zone"};
    request.fields.back().hint = "Who keeps the host's record";
    request.fields.push_back(Field("login", FieldKind::Text, "&Login", "me"));
    request.fields.back().maxLength = 64;
    request.fields.push_back(Field("password", FieldKind::Secret, "Pass&word", "s3cret"));
    request.fields.push_back(Field("refresh", FieldKind::Number, "&Refresh (days)", "30"));
    request.fields.back().minimum = 1;
    // Three digits are enough for 365, and the first test expects the edit to take no more than
    // three characters.
    request.fields.back().maximum = 365;
    // A tick box carries its state as text, "1" for ticked and "0" for not.
    request.fields.push_back(Field("ipv6", FieldKind::Check, "Send I&Pv6", "1"));
    request.fields.push_back(Field("file", FieldKind::Note, "Settings &file", "C:\\Quorvik\\quorvik.ini"));
    // Pairs of id and caption. OK and Cancel are not listed, yet the dialog has them after these,
    // and a handler reaches OK by the id "ok".
    request.buttons = {{"test", "&Test"}, {"more", "&More"}};
    return request;
}

class FormDialogTest : public ::testing::Test {
protected:
    // Declared before the dialogs that are built with it, since members are initialised in this
    // order and destroyed in the reverse one.
    platform::ExceptionGuard guard;
    Win32Dialogs dialogs{nullptr, guard};
    int escaped = 0;
    // Empty unless a test fills it in, so each test also shows that the dialog manages without the
    // handlers it leaves out. The lambdas hold references to the test's locals, which outlive the
    // call to Form.
    platform::FormHandlers handlers;

    void SetUp() override {
        // An exception that leaves a handler is counted here instead of being reported, so a test
        // can check how many came through.
        guard.SetSink([this](std::exception_ptr) { ++escaped; });
    }
};

TEST_F(FormDialogTest, EachControlIsNamedByTheLabelRightBeforeItAndTabGoesThroughTheFieldsThenTheButtons) {
    const platform::FormRequest request = SetupRequest("Host Settings");
    std::vector<std::string> tree;
    std::vector<std::string> tabs;
    // Fills both lists from inside the dialog; they are compared after Form returns, when the
    // windows are gone.
    const auto inspect = [&](HWND dialog) {
        for (HWND child : Children(dialog)) {
            tree.push_back(ClassOf(child) + " " + TextOf(child));
        }
        // Taken before anything moves the focus, so the list also proves that the dialog opens
        // with the first field focused.
        for (HWND stop : TabOrder(dialog)) {
            // A field by the label that names it, a button by its caption.
            HWND before = GetWindow(stop, GW_HWNDPREV);
            tabs.push_back(ClassOf(stop) == "Button" ? TextOf(stop) : TextOf(before));
        }
        EXPECT_FALSE(StyleOf(ChildWithText(dialog, "&Provider")) & SS_NOPREFIX);
        EXPECT_FALSE(IsWindowVisible(OutcomeLine(dialog)));

        HWND provider = FieldAfter(dialog, "&Provider");
        // The low two bits hold the combo box type as a number from 1 to 3, so they are compared
        // as a whole; testing for a bit would also accept the other types.
        EXPECT_EQ(StyleOf(provider) & 3, CBS_DROPDOWNLIST);
        EXPECT_EQ(SendMessageA(provider, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendMessageA(provider, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(TipOf(dialog, provider), "Who keeps the host's record");
        HWND login = FieldAfter(dialog, "&Login");
        EXPECT_EQ(TextOf(login), "me");
        EXPECT_EQ(SendMessageA(login, EM_GETLIMITTEXT, 0, 0), 64);
        HWND password = FieldAfter(dialog, "Pass&word");
        EXPECT_EQ(TextOf(password), "s3cret");
        EXPECT_NE(SendMessageA(password, EM_GETPASSWORDCHAR, 0, 0), 0);
        HWND refresh = FieldAfter(dialog, "&Refresh (days)");
        EXPECT_TRUE(StyleOf(refresh) & ES_NUMBER);
        EXPECT_EQ(SendMessageA(refresh, EM_GETLIMITTEXT, 0, 0), 3);
        HWND ipv6 = ChildWithText(dialog, "Send I&Pv6");
        // The button type is a number as well and has to be masked out before it is compared.
        EXPECT_EQ(StyleOf(ipv6) & BS_TYPEMASK, BS_AUTOCHECKBOX);
        EXPECT_EQ(SendMessageA(ipv6, BM_GETCHECK, 0, 0), BST_CHECKED);
        HWND file = FieldAfter(dialog, "Settings &file");
        EXPECT_TRUE(StyleOf(file) & ES_READONLY);
        EXPECT_EQ(TextOf(file), "C:\\Quorvik\\quorvik.ini");
        // The low word is the default button's id; the high word only says that there is one.
        EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDOK);

        AltWith('w');
    };
    FormDriver driver(request.title, {inspect,
                                      [](HWND dialog) {
                                          // A label's letter goes to the field after it.
                                          EXPECT_EQ(GetFocus(), FieldAfter(dialog, "Pass&word"));
                                          AltWith('f');
                                      },
                                      [](HWND dialog) {
                                          EXPECT_EQ(GetFocus(), FieldAfter(dialog, "Settings &file"));
                                          PressKey(GetFocus(), VK_ESCAPE);
                                      }});
    // The steps run inside this call. What follows it sees what they left in the lists.
    EXPECT_EQ(dialogs.Form(request, handlers), FormResult::Cancelled);
    // The hidden outcome line appears as "Static " with no text, between the last field and the
    // buttons.
    const std::vector<std::string> expectedTree{"Static &Provider",
                                                "ComboBox Custom URL",
                                                "Static &Login",
                                                "Edit me",
                                                "Static Pass&word",
                                                "Edit s3cret",
                                                "Static &Refresh (days)",
                                                "Edit 30",
                                                "Button Send I&Pv6",
                                                "Static Settings &file",
                                                "Edit C:\\Quorvik\\quorvik.ini",
                                                "Static ",
                                                "Button &Test",
                                                "Button &More",
                                                "Button OK",
                                                "Button Cancel"};
    EXPECT_EQ(tree, expectedTree);
    // The read-only settings file is still a tab stop, so that a keyboard or screen reader user
    // can reach and copy it. The labels and the outcome line are not.
    const std::vector<std::string> expectedTabs{"&Provider",  "&Login",         "Pass&word", "&Refresh (days)",
                                                "Send I&Pv6", "Settings &file", "&Test",     "&More",
                                                "OK",         "Cancel"};
    EXPECT_EQ(tabs, expectedTabs);
}

TEST_F(FormDialogTest, TheUsersChangesReachTheHandlerEachTimeAndTheHandlersOwnChangesDoNot) {
    const platform::FormRequest request = SetupRequest("Changes");
    std::vector<std::string> changes;
    // True while the handler makes its own changes. If one of them were reported as the user's,
    // the nested call would add a marked entry, which fails the final comparison, and return at
    // once, which prevents endless recursion.
    bool answering = false;
    handlers.onChange = [&](platform::IForm& form, const std::string& id) {
        if (answering) {
            changes.push_back("(inside the handler) " + id);
            return;
        }
        // The text is read before the handler touches anything, so the entry shows that the field
        // already holds the new value when the change is told.
        changes.push_back(id + "=" + form.Text(id));
        answering = true;
        // What a handler does in answer: none of it is the user's change.
        form.SetText("password", "");
        form.SetText("refresh", "7");
        form.SetText("ipv6", form.Text("ipv6") == "1" ? "1" : "0");
        // Replaces the list while an entry is selected, and the next arrow key must go on from
        // that entry. "Other" is added here and makes the count 4.
        form.SetChoices("provider", {"Built-in service", "Custom URL", "Z\xE9ro zone", "Other"});
        form.SetText("provider", form.Text("provider"));
        form.SetLabel("file", "Settings &file");
        form.SetOutcome("Changed " + id);
        answering = false;
    };
    FormDriver driver(request.title, {[&](HWND dialog) {
                          HWND login = FieldAfter(dialog, "&Login");
                          // Puts the caret after the two letters of "me", so the typed characters
                          // give "me!" and then "me!?", each as its own change.
                          SendMessageA(login, EM_SETSEL, 2, 2);
                          Type(login, "!");
                          Type(login, "?");
                          HWND provider = FieldAfter(dialog, "&Provider");
                          // Down moves from "Custom URL", index 1, to index 2. The second press
                          // reaches "Other" at index 3, which exists only because the handler has
                          // added it by then.
                          SendMessageA(provider, WM_KEYDOWN, VK_DOWN, 0);
                          SendMessageA(provider, WM_KEYDOWN, VK_DOWN, 0);
                          // The box starts ticked, so the two clicks report "0" and then "1".
                          Click(ChildWithText(dialog, "Send I&Pv6"));
                          Click(ChildWithText(dialog, "Send I&Pv6"));
                          HWND refresh = FieldAfter(dialog, "&Refresh (days)");
                          // Selects everything, so the 5 replaces the 7 that the handler has put
                          // there; without this the change would read as two digits.
                          SendMessageA(refresh, EM_SETSEL, 0, -1);
                          Type(refresh, "5");
                          EXPECT_EQ(TextOf(FieldAfter(dialog, "Pass&word")), "");
                          EXPECT_EQ(SendMessageA(provider, CB_GETCOUNT, 0, 0), 4);
                          EXPECT_EQ(TextOf(OutcomeLine(dialog)), "Changed refresh");
                          Click(ChildWithText(dialog, "Cancel"));
                      }});
    EXPECT_EQ(dialogs.Form(request, handlers), FormResult::Cancelled);
    const std::vector<std::string> expected{
        "login=me!", "login=me!?", "provider=Z\xE9ro zone", "provider=Other", "ipv6=0", "ipv6=1", "refresh=5"};
    EXPECT_EQ(changes, expected);
}

TEST_F(FormDialogTest, AButtonsHandlerUnmasksAndMasksTheSecretAndTellsItsOutcomeWhichTakesRoomOnlyWhileShown) {
    const platform::FormRequest request = SetupRequest("Outcome");
    // The dialog opens with the secret masked. Each press of Test flips this, so odd presses
    // unmask and show the outcome, and even ones mask and clear it.
    bool masked = true;
    std::vector<std::string> pressed;
    handlers.onButton = [&](platform::IForm& form, const std::string& id) {
        pressed.push_back(id);
        if (id == "test") {
            masked = !masked;
            form.SetMasked("password", masked);
            form.SetOutcome(masked ? "" : "The provider refused the password.\nUse the update key.");
        }
    };
    int closedHeight = 0;
    std::vector<HWND> named;
    // Out-of-context events are delivered through the message loop of the thread that set the
    // hook, so no callback interrupts a step that is not pumping. The filter is this process, with
    // any of its threads.
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &KeepRenamed,
                                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    renamed = &named;
    const auto pressTest = [&](HWND dialog) { Click(ChildWithText(dialog, "&Test")); };
    const auto seeShown = [&](HWND dialog) {
        HWND line = OutcomeLine(dialog);
        EXPECT_EQ(SendMessageA(FieldAfter(dialog, "Pass&word"), EM_GETPASSWORDCHAR, 0, 0), 0);
        EXPECT_TRUE(IsWindowVisible(line));
        // The handler's plain line feed is to come out as a carriage return and line feed, which
        // the window text needs for a line break.
        EXPECT_EQ(TextOf(line), "The provider refused the password.\r\nUse the update key.");
        // Two lines, above the buttons, which moved down with the dialog's bottom.
        const RECT label = PlaceInDialog(ChildWithText(dialog, "&Login"));
        const RECT place = PlaceInDialog(line);
        // A label is one line high, so with labels of 13 pixels the outcome must be at least 26
        // high.
        EXPECT_GE(place.bottom - place.top, 2 * (label.bottom - label.top));
        EXPECT_GE(ClientHeight(dialog) - closedHeight, place.bottom - place.top);
        EXPECT_LE(PlaceInDialog(line).bottom, PlaceInDialog(ChildWithText(dialog, "OK")).top);
        // The event comes by message, so the step has to run the loop itself for a while. The
        // driver's timer fires inside that loop too, and its running flag keeps the next step from
        // starting.
        EXPECT_TRUE(PumpUntil([&] { return std::find(named.begin(), named.end(), line) != named.end(); },
                              std::chrono::seconds(5)))
            << "no name change told of the outcome line";
        // Emptied so that notices already received cannot satisfy the check in the second round.
        named.clear();
    };
    const auto seeHidden = [&](HWND dialog) {
        EXPECT_NE(SendMessageA(FieldAfter(dialog, "Pass&word"), EM_GETPASSWORDCHAR, 0, 0), 0);
        EXPECT_FALSE(IsWindowVisible(OutcomeLine(dialog)));
        EXPECT_EQ(ClientHeight(dialog), closedHeight);
    };
    // The height without an outcome is noted before the first press, since the later steps measure
    // against it. Looking is a step of its own, after the press is over and its messages are
    // handled.
    FormDriver driver(request.title, {[&](HWND dialog) {
                                          closedHeight = ClientHeight(dialog);
                                          pressTest(dialog);
                                      },
                                      seeShown, pressTest, seeHidden, pressTest, seeShown, pressTest, seeHidden,
                                      [&](HWND dialog) {
                                          Click(ChildWithText(dialog, "&More"));
                                          PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                                      }});
    EXPECT_EQ(dialogs.Form(request, handlers), FormResult::Cancelled);
    // The list is a local of this test, so the pointer must be cleared before it goes; an event
    // still on its way is then dropped.
    renamed = nullptr;
    UnhookWinEvent(hook);
    const std::vector<std::string> expected{"test", "test", "test", "test", "more"};
    EXPECT_EQ(pressed, expected);
}

TEST_F(FormDialogTest, AHiddenRowTakesNoRoomAndNoTabStopAndComesBackInItsPlace) {
    const platform::FormRequest request = SetupRequest("Rows");
    handlers.onButton = [&](platform::IForm& form, const std::string& id) {
        // Test hides the row and More brings it back, as the condition holds for "more" alone.
        form.SetVisible("login", id == "more");
        // An id that no field has is to be passed over, not to fail or end the handler.
        form.SetVisible("no such field", false);
    };
    RECT loginPlace{}, passwordPlace{};
    int fullHeight = 0;
    std::size_t fullTabs = 0;
    const auto hide = [&](HWND dialog) {
        HWND login = FieldAfter(dialog, "&Login");
        // Measured again in each round, so the second hiding is checked against the layout that
        // the first showing left behind.
        loginPlace = PlaceInDialog(login);
        passwordPlace = PlaceInDialog(FieldAfter(dialog, "Pass&word"));
        fullHeight = ClientHeight(dialog);
        // The focus is put in the field that is about to go, and Press leaves it there; Click
        // would have taken it to the button and the move of the focus would go untested.
        SetFocus(login);
        fullTabs = TabOrder(dialog).size();
        Press(ChildWithText(dialog, "&Test"));
    };
    const auto seeHidden = [&](HWND dialog) {
        HWND label = ChildWithText(dialog, "&Login");
        EXPECT_FALSE(IsWindowVisible(label));
        EXPECT_FALSE(IsWindowVisible(GetWindow(label, GW_HWNDNEXT)));
        // The focus left the hidden field for the next one.
        EXPECT_EQ(GetFocus(), FieldAfter(dialog, "Pass&word"));
        EXPECT_EQ(PlaceInDialog(FieldAfter(dialog, "Pass&word")).top, loginPlace.top);
        // The height falls by the distance from one row to the next, gap included: with tops at 40
        // and 66 the dialog is to be 26 shorter.
        EXPECT_EQ(ClientHeight(dialog), fullHeight - (passwordPlace.top - loginPlace.top));
        // One stop fewer, because the label was none. The walk starts from another control than
        // before, but a full round has the same length from anywhere.
        EXPECT_EQ(TabOrder(dialog).size(), fullTabs - 1);
        Press(ChildWithText(dialog, "&More"));
    };
    const auto seeShown = [&](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(FieldAfter(dialog, "&Login")));
        EXPECT_TRUE(IsWindowVisible(ChildWithText(dialog, "&Login")));
        EXPECT_EQ(PlaceInDialog(FieldAfter(dialog, "&Login")).top, loginPlace.top);
        EXPECT_EQ(PlaceInDialog(FieldAfter(dialog, "Pass&word")).top, passwordPlace.top);
        EXPECT_EQ(ClientHeight(dialog), fullHeight);
    };
    FormDriver driver(request.title, {hide, seeHidden, seeShown, hide, seeHidden, seeShown,
                                      [](HWND) { PressKey(GetFocus(), VK_ESCAPE); }});
    EXPECT_EQ(dialogs.Form(request, handlers), FormResult::Cancelled);
}

TEST_F(FormDialogTest, TheOpeningHandlersStateIsTheFirstThatShowsAndNoChangeOfTheUsers) {
    platform::FormRequest request = SetupRequest("Opening");
    int opened = 0;
    std::vector<std::string> changes;
    // The first run hides the login in its opening handler, the second in the request itself.
    handlers.onOpen = [&](platform::IForm& form) {
        ++opened;
        if (opened == 1) {
            form.SetVisible("login", false);
        }
        form.SetText("refresh", "7");
        form.SetEnabled("test", false);
        form.SetOutcome("Pick a provider.");
        form.Focus("refresh");
    };
    handlers.onChange = [&](platform::IForm&, const std::string& id) { changes.push_back(id); };
    for (int run = 0; run < 2; ++run) {
        for (platform::FormField& field : request.fields) {
            // In run 0 the second half is true, so each field is visible and the handler does the
            // hiding. In run 1 the login alone starts hidden, and both runs must look the same to
            // the step.
            field.visible = field.id != "login" || run == 0;
        }
        // Made inside the loop, so each run has its own driver, whose destructor checks that the
        // step ran before the next form opens.
        FormDriver driver(request.title, {[](HWND dialog) {
                              EXPECT_FALSE(IsWindowVisible(ChildWithText(dialog, "&Login")));
                              EXPECT_FALSE(IsWindowVisible(FieldAfter(dialog, "&Login")));
                              // No gap where the hidden row would be.
                              const LONG provider = PlaceInDialog(FieldAfter(dialog, "&Provider")).top;
                              const LONG password = PlaceInDialog(FieldAfter(dialog, "Pass&word")).top;
                              const LONG refresh = PlaceInDialog(FieldAfter(dialog, "&Refresh (days)")).top;
                              // With the login gone these three rows follow each other, so the two
                              // distances match. A gap left for the login would make the first
                              // distance about twice the second.
                              EXPECT_EQ(password - provider, refresh - password);
                              EXPECT_EQ(TextOf(FieldAfter(dialog, "&Refresh (days)")), "7");
                              EXPECT_FALSE(IsWindowEnabled(ChildWithText(dialog, "&Test")));
                              EXPECT_TRUE(IsWindowVisible(OutcomeLine(dialog)));
                              EXPECT_EQ(TextOf(OutcomeLine(dialog)), "Pick a provider.");
                              EXPECT_EQ(GetFocus(), FieldAfter(dialog, "&Refresh (days)"));
                              PressKey(GetFocus(), VK_ESCAPE);
                          }});
        EXPECT_EQ(dialogs.Form(request, handlers), FormResult::Cancelled);
    }
    EXPECT_EQ(opened, 2);
    // The opening handler sets the refresh field in both runs, and neither time may that be told
    // as a change.
    EXPECT_TRUE(changes.empty());
}

TEST_F(FormDialogTest, OkIsRefusedWithTheHandlersWordsThenAcceptedAndDoesNothingWhileDisabled) {
    const platform::FormRequest request = SetupRequest("Accept");
    int asked = 0;
    // A text returned from here keeps the dialog open and becomes its outcome line; an empty one
    // lets OK close it.
    handlers.onAccept = [&](platform::IForm& form) -> std::string {
        ++asked;
        return form.Text("login").empty() ? "Type the login." : "";
    };
    handlers.onButton = [&](platform::IForm& form, const std::string& id) {
        // Test disables OK and itself, and More enables both again. More is never disabled, so
        // there is a way back.
        form.SetEnabled("ok", id == "more");
        form.SetEnabled("test", id == "more");
    };
    FormDriver driver(request.title, {[](HWND dialog) {
                                          SetWindowTextA(FieldAfter(dialog, "&Login"), "");
                                          Click(ChildWithText(dialog, "&Test"));
                                          EXPECT_FALSE(IsWindowEnabled(ChildWithText(dialog, "OK")));
                                          EXPECT_FALSE(IsWindowEnabled(ChildWithText(dialog, "&Test")));
                                          // Enter while OK is disabled, and the command that the dialog manager
                                          // sends for Enter when no button is the default.
                                          EnterIn(FieldAfter(dialog, "&Login"));
                                          // Posted straight to the dialog, so it does not depend
                                          // on the button's state; the dialog itself has to refuse
                                          // it.
                                          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                                      },
                                      [&](HWND dialog) {
                                          // Both the Enter and the command were handled before
                                          // this tick, and neither reached the accept handler.
                                          EXPECT_EQ(asked, 0);
                                          Click(ChildWithText(dialog, "&More"));
                                          EnterIn(FieldAfter(dialog, "&Login"));
                                      },
                                      [&](HWND dialog) {
                                          EXPECT_EQ(asked, 1);
                                          EXPECT_EQ(TextOf(OutcomeLine(dialog)), "Type the login.");
                                          EXPECT_TRUE(IsWindowVisible(OutcomeLine(dialog)));
                                          // The login is still empty, so this is the second
                                          // refusal; it shows that a refused OK can be pressed
                                          // again.
                                          Click(ChildWithText(dialog, "OK"));
                                      },
                                      [&](HWND dialog) {
                                          EXPECT_EQ(asked, 2);
                                          Type(FieldAfter(dialog, "&Login"), "me");
                                          Click(ChildWithText(dialog, "OK"));
                                      }});
    EXPECT_EQ(dialogs.Form(request, handlers), FormResult::Accepted);
    // Two refusals and one acceptance; the tries while OK was disabled are not among them.
    EXPECT_EQ(asked, 3);
}

TEST_F(FormDialogTest, EscapeTheCloseBoxAndCancelEachCancelAndTheNextFormComesUpAfresh) {
    const platform::FormRequest request = SetupRequest("Closing");
    const std::vector<std::pair<std::string, FormDriver::Step>> ways{
        {"Escape", [](HWND) { PressKey(GetFocus(), VK_ESCAPE); }},
        {"close box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Cancel", [](HWND dialog) { Click(ChildWithText(dialog, "Cancel")); }},
        {"Enter", [](HWND) { PressKey(GetFocus(), VK_RETURN); }},
    };
    for (const auto& [way, close] : ways) {
        FormDriver driver(request.title, {[](HWND dialog) {
                                              // What the last one typed is gone.
                                              EXPECT_EQ(TextOf(FieldAfter(dialog, "&Login")), "me");
                                              // Typing does not move the focus, so the key of the
                                              // next step goes to the control that had it when the
                                              // dialog opened.
                                              Type(FieldAfter(dialog, "&Login"), "typed");
                                          },
                                          close});
        // Enter is the one way that accepts. The way's name is added to a failure, as the loop
        // would not tell which run it was.
        EXPECT_EQ(dialogs.Form(request, handlers), way == "Enter" ? FormResult::Accepted : FormResult::Cancelled)
            << way;
    }
}

TEST_F(FormDialogTest, AHandlersErrorGoesToTheApplicationsHandlerAndTheDialogGoesOn) {
    const platform::FormRequest request = SetupRequest("Errors");
    handlers.onButton = [](platform::IForm&, const std::string&) { throw std::runtime_error("button"); };
    handlers.onChange = [](platform::IForm&, const std::string&) { throw std::runtime_error("change"); };
    bool refuse = true;
    handlers.onAccept = [&](platform::IForm&) -> std::string {
        // The first OK throws and the second returns an empty text, so the same dialog meets a
        // failing handler and then a working one.
        if (refuse) {
            refuse = false;
            throw std::runtime_error("accept");
        }
        return {};
    };
    FormDriver driver(request.title, {[](HWND dialog) {
                                          Click(ChildWithText(dialog, "&Test"));
                                          Click(ChildWithText(dialog, "&Test"));
                                          Type(FieldAfter(dialog, "&Login"), "x");
                                          Click(ChildWithText(dialog, "OK"));
                                      },
                                      [&](HWND dialog) {
                                          // Two presses of Test, one typed character and one OK
                                          // make four. The dialog being here at all shows that a
                                          // throwing accept handler does not count as acceptance.
                                          EXPECT_EQ(escaped, 4);
                                          EXPECT_FALSE(IsWindowVisible(OutcomeLine(dialog)));
                                          Click(ChildWithText(dialog, "OK"));
                                      }});
    EXPECT_EQ(dialogs.Form(request, handlers), FormResult::Accepted);
    // Still four, since the last OK threw nothing.
    EXPECT_EQ(escaped, 4);
}

TEST_F(FormDialogTest, TheHandlersRelabelRehintDisableAndFocusFieldsAndIgnoreIdsTheyDidNotName) {
    const platform::FormRequest request = SetupRequest("Rearranged");
    handlers.onButton = [&](platform::IForm& form, const std::string& id) {
        // Test makes the changes and More takes them back, so the steps can go through both states
        // twice.
        const bool first = id == "test";
        form.SetLabel("login", first ? "&User name at the provider" : "&Login");
        form.SetLabel("ipv6", first ? "Send I&Pv6 too" : "Send I&Pv6");
        form.SetHint("login", first ? "As on your account page" : "");
        form.SetEnabled("password", !first);
        form.SetEnabled("more", true);
        form.Focus(first ? "refresh" : "login");
        form.SetText("no such field", "x");
        form.SetEnabled("no such button", false);
        // On Test the password was disabled above, so this must leave the focus on the refresh
        // field. On More it was enabled again, and the focus goes from the login on to it.
        form.Focus("password");
    };
    RECT before{};
    const auto seeChanged = [&](HWND dialog) {
        HWND login = FieldAfter(dialog, "&User name at the provider");
        EXPECT_EQ(TipOf(dialog, login), "As on your account page");
        // The labels' column grew for the longer label, and the fields moved right with it.
        EXPECT_GT(PlaceInDialog(login).left, before.left);
        EXPECT_NE(ChildWithText(dialog, "Send I&Pv6 too"), nullptr);
        HWND password = FieldAfter(dialog, "Pass&word");
        EXPECT_FALSE(IsWindowEnabled(password));
        EXPECT_FALSE(IsWindowEnabled(ChildWithText(dialog, "Pass&word")));
        EXPECT_EQ(GetFocus(), FieldAfter(dialog, "&Refresh (days)"));
        // A disabled field drops out of the tab order, though it keeps its row and its place among
        // the children.
        for (HWND stop : TabOrder(dialog)) {
            EXPECT_NE(stop, password);
        }
        Click(ChildWithText(dialog, "&More"));
    };
    const auto seeBack = [&](HWND dialog) {
        HWND login = FieldAfter(dialog, "&Login");
        // An empty hint must remove the earlier text, not leave it standing.
        EXPECT_EQ(TipOf(dialog, login), "");
        EXPECT_TRUE(IsWindowEnabled(FieldAfter(dialog, "Pass&word")));
        // Focus went to the login, then to the password once it was enabled again.
        EXPECT_EQ(GetFocus(), FieldAfter(dialog, "Pass&word"));
        Click(ChildWithText(dialog, "&Test"));
    };
    // The changed state is checked a second time after the way back, which shows that relabelling
    // and disabling work again from a restored form.
    FormDriver driver(request.title,
                      {[&](HWND dialog) {
                           before = PlaceInDialog(FieldAfter(dialog, "&Login"));
                           Click(ChildWithText(dialog, "&Test"));
                       },
                       seeChanged, seeBack, seeChanged, [](HWND dialog) { Click(ChildWithText(dialog, "Cancel")); }});
    EXPECT_EQ(dialogs.Form(request, handlers), FormResult::Cancelled);
}

} // namespace
} // namespace quorvik::test
