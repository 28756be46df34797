// Drives quorvik.exe's windows from beside it, through the window tree as a screen reader and the
// keyboard meet it: a separate Windows program of the tests, run in the same Wine prefix and on the
// same desktop, so that nothing of the program under test is faked or linked in.
//
// Usage: e2e_win32_dialog_driver COMMAND ARGUMENTS...
//   controls TITLE               the dialog's controls in tab order, one a line:
//                                class <TAB> style words <TAB> label
//   type TITLE LABEL TEXT        sets the edit that LABEL names, as typing does
//   pick TITLE LABEL ITEM        picks ITEM of the list that LABEL names
//   press TITLE CAPTION          presses the button once it is enabled
//   outcome TITLE [TEXT]         prints the outcome line; with TEXT, waits until it reads so
//   closed TITLE                 waits until the dialog has gone
//   redraw TITLE                 has the dialog paint all of itself again
//   open-row ROW                 double-clicks row ROW of the main window's host list on show
//   menu-key LETTER              presses the letter in the popup menu that is open
// Every wait is bounded (kWaitMs); a failure says what was missing and ends with status 1.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr DWORD kPollMs = 100;
// A reply that does not come within this is a hung program, not a slow one.
constexpr UINT kSendTimeoutMs = 10000;

struct Failed {
    std::string what;
};

std::string Text(HWND window) {
    char text[1024] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &copied)) {
        throw Failed{"the window does not answer WM_GETTEXT"};
    }
    return std::string(text, copied);
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The words as a screen reader says them: without the "&" of the access key.
std::string Shown(const std::string& label) {
    std::string shown;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
        }
        shown += label[i];
    }
    return shown;
}

bool IsButton(HWND control) {
    return ClassOf(control) == "Button";
}

// A button and a check box name themselves; any other control is named by the static right
// before it in the window tree, as screen readers and the dialog manager's Alt keys take it.
std::string LabelOf(HWND control) {
    if (IsButton(control)) {
        return Shown(Text(control));
    }
    HWND before = GetWindow(control, GW_HWNDPREV);
    if (!before || ClassOf(before) != "Static") {
        return {};
    }
    return Shown(Text(before));
}

template <typename Found> auto WaitFor(const std::string& what, Found found) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (auto result = found()) {
            return result;
        }
        if (GetTickCount() - start > kWaitMs) {
            throw Failed{"no " + what + " within " + std::to_string(kWaitMs / 1000) + " s"};
        }
        Sleep(kPollMs);
    }
}

HWND FindDialog(const std::string& title) {
    return FindWindowA("#32770", title.c_str());
}

HWND Dialog(const std::string& title) {
    return WaitFor("dialog \"" + title + "\" on show",
                   [&] { return IsWindowVisible(FindDialog(title)) ? FindDialog(title) : HWND{}; });
}

// The controls that Tab goes through, from the first.
std::vector<HWND> TabOrder(HWND dialog) {
    std::vector<HWND> order;
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    for (HWND control = first; control && order.size() < 100;) {
        order.push_back(control);
        control = GetNextDlgTabItem(dialog, control, FALSE);
        if (control == first) {
            break;
        }
    }
    return order;
}

std::string StyleWords(HWND control) {
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    const std::string kind = ClassOf(control);
    std::string words;
    const auto add = [&](const char* word) { words += (words.empty() ? "" : ",") + std::string(word); };
    if (kind == "Edit" && (style & ES_PASSWORD)) {
        add("password");
    }
    if (kind == "Edit" && (style & ES_READONLY)) {
        add("readonly");
    }
    if (kind == "ComboBox" && (style & 0x3) == CBS_DROPDOWNLIST) {
        add("dropdownlist");
    }
    if (kind == "Button" && (style & 0xF) == BS_DEFPUSHBUTTON) {
        add("default");
    }
    if (kind == "Button" && (style & 0xF) == BS_AUTOCHECKBOX) {
        add("checkbox");
    }
    if (!IsWindowEnabled(control)) {
        add("disabled");
    }
    return words.empty() ? "-" : words;
}

HWND Labelled(HWND dialog, const std::string& label) {
    return WaitFor("control labelled \"" + label + "\"", [&] {
        for (HWND control : TabOrder(dialog)) {
            if (LabelOf(control) == label) {
                return control;
            }
        }
        return HWND{};
    });
}

// What the control's parent hears from a change that the user makes.
void Notify(HWND control, WORD notification) {
    DWORD_PTR ignored = 0;
    const WPARAM command = MAKEWPARAM(GetDlgCtrlID(control), notification);
    if (!SendMessageTimeoutA(GetParent(control), WM_COMMAND, command, reinterpret_cast<LPARAM>(control),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored)) {
        throw Failed{"the dialog does not answer the control's notification"};
    }
}

void Type(const std::string& title, const std::string& label, const std::string& text) {
    HWND edit = Labelled(Dialog(title), label);
    if (ClassOf(edit) != "Edit") {
        throw Failed{"\"" + label + "\" is a " + ClassOf(edit) + ", not an edit"};
    }
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                        &ignored);
    Notify(edit, EN_CHANGE);
}

void Pick(const std::string& title, const std::string& label, const std::string& item) {
    HWND list = Labelled(Dialog(title), label);
    if (ClassOf(list) != "ComboBox") {
        throw Failed{"\"" + label + "\" is a " + ClassOf(list) + ", not a pick list"};
    }
    const LRESULT index =
        SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item.c_str()));
    if (index == CB_ERR) {
        throw Failed{"the list \"" + label + "\" has no item \"" + item + "\""};
    }
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Notify(list, CBN_SELCHANGE);
}

void Press(const std::string& title, const std::string& caption) {
    HWND dialog = Dialog(title);
    HWND button = WaitFor("enabled button \"" + caption + "\"", [&] {
        for (HWND control : TabOrder(dialog)) {
            if (IsButton(control) && LabelOf(control) == caption && IsWindowEnabled(control)) {
                return control;
            }
        }
        return HWND{};
    });
    // Posted: the button may open or close a dialog, whose loop would hold a sent message.
    PostMessageA(button, BM_CLICK, 0, 0);
}

// The one static that draws its text as it is (SS_NOPREFIX): the line below the fields.
HWND OutcomeLine(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_NOPREFIX)) {
            return child;
        }
    }
    throw Failed{"the dialog has no outcome line"};
}

void Outcome(const std::string& title, const char* expected) {
    HWND dialog = Dialog(title);
    HWND line = OutcomeLine(dialog);
    std::string seen;
    try {
        WaitFor("outcome", [&] {
            seen = IsWindowVisible(line) ? Text(line) : std::string();
            return !expected || seen == expected;
        });
    } catch (const Failed&) {
        throw Failed{"the outcome line reads \"" + seen + "\", not \"" + expected + "\""};
    }
    std::printf("%s\n", seen.c_str());
}

void Closed(const std::string& title) {
    WaitFor("closing of \"" + title + "\"", [&] { return !IsWindowVisible(FindDialog(title)); });
}

void Redraw(const std::string& title) {
    RedrawWindow(Dialog(title), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

struct HostList {
    HWND main = nullptr;
    HWND list = nullptr;
};

BOOL CALLBACK FindHostList(HWND child, LPARAM found) {
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    // The host lists tell of clicks (LBS_NOTIFY); the Debug list does not.
    if (ClassOf(child) == "ListBox" && (style & LBS_NOTIFY) && IsWindowVisible(child)) {
        reinterpret_cast<HostList*>(found)->list = child;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindMainWindow(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && GetParent(window) == nullptr) {
        char title[64] = {};
        GetWindowTextA(window, title, sizeof title);
        if (std::string(title) == "Quorvik") {
            auto* hosts = reinterpret_cast<HostList*>(found);
            EnumChildWindows(window, FindHostList, found);
            if (hosts->list) {
                hosts->main = window;
                return FALSE;
            }
        }
    }
    return TRUE;
}

void OpenRow(int row) {
    const HostList hosts = WaitFor("Quorvik window with a host list on show", [] {
                               HostList found;
                               EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&found));
                               return found.list ? std::optional<HostList>(found) : std::nullopt;
                           }).value();
    const LRESULT count = SendMessageA(hosts.list, LB_GETCOUNT, 0, 0);
    if (row < 0 || row >= count) {
        throw Failed{"the host list has " + std::to_string(count) + " rows, no row " + std::to_string(row)};
    }
    const LRESULT height = SendMessageA(hosts.list, LB_GETITEMHEIGHT, 0, 0);
    const LRESULT top = SendMessageA(hosts.list, LB_GETTOPINDEX, 0, 0);
    const LPARAM at = MAKELPARAM(8, static_cast<int>((row - top) * height + height / 2));
    // A double-click as the system delivers one: down, up, double-click, up.
    PostMessageA(hosts.list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(hosts.list, WM_LBUTTONUP, 0, at);
    PostMessageA(hosts.list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageA(hosts.list, WM_LBUTTONUP, 0, at);
}

void MenuKey(const std::string& letter) {
    HWND menu = WaitFor("popup menu on show", [] {
        HWND shown = FindWindowA("#32768", nullptr);
        return shown && IsWindowVisible(shown) ? shown : HWND{};
    });
    // The menu's own loop reads the keys of its thread's queue, whichever of its windows they are for.
    PostMessageA(menu, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(letter.at(0))), 0);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: e2e_win32_dialog_driver controls|type|pick|press|outcome|closed|redraw|open-row|menu-key "
                 "ARGUMENTS...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage();
    }
    const std::string& command = args[0];
    try {
        if (command == "controls" && args.size() == 2) {
            for (HWND control : TabOrder(Dialog(args[1]))) {
                std::printf("%s\t%s\t%s\n", ClassOf(control).c_str(), StyleWords(control).c_str(),
                            LabelOf(control).c_str());
            }
        } else if (command == "type" && args.size() == 4) {
            Type(args[1], args[2], args[3]);
        } else if (command == "pick" && args.size() == 4) {
            Pick(args[1], args[2], args[3]);
        } else if (command == "press" && args.size() == 3) {
            Press(args[1], args[2]);
        } else if (command == "outcome" && (args.size() == 2 || args.size() == 3)) {
            Outcome(args[1], args.size() == 3 ? args[2].c_str() : nullptr);
        } else if (command == "redraw" && args.size() == 2) {
            Redraw(args[1]);
        } else if (command == "closed" && args.size() == 2) {
            Closed(args[1]);
        } else if (command == "open-row" && args.size() == 2) {
            OpenRow(std::atoi(args[1].c_str()));
        } else if (command == "menu-key" && args.size() == 2 && args[1].size() == 1) {
            MenuKey(args[1]);
        } else {
            return Usage();
        }
    } catch (const Failed& failure) {
        std::fprintf(stderr, "%s: %s\n", command.c_str(), failure.what.c_str());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
