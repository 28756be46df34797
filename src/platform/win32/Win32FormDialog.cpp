#include "platform/win32/Win32FormDialog.h"

#include "platform/win32/Win32DialogTemplate.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvik::win32 {

namespace {

constexpr int kOutcomeId = 999;
constexpr int kFirstFieldId = 1000; // a field's label, then its control
constexpr int kFirstButtonId = 2000;

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Sizes in dialog units, the system's own dialogs' measures.
constexpr int kMargin = 7;
constexpr int kGap = 4;
constexpr int kMinimumLabelColumn = 40;
constexpr int kControlWidth = 160;
constexpr int kControlHeight = 12;
constexpr int kCheckHeight = 10;
constexpr int kLabelDrop = 2; // a label's text sits on its control's text line
constexpr int kLabelHeight = 8;
constexpr int kRowPitch = 16;
constexpr int kDroppedListHeight = 100;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonPadding = 10;
// Wider than any control, and wrapped there, so that a long hint stays on the screen.
constexpr LPARAM kTipWidth = 400;

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// The text as a static control draws it: "&&" is an ampersand, a lone "&" marks the mnemonic.
std::string WithoutMnemonic(std::string_view label) {
    std::string shown;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
        }
        shown += label[i];
    }
    return shown;
}

// A static control breaks its lines at "\r\n".
std::string WithWindowsLineBreaks(std::string_view text) {
    std::string lines;
    for (const char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    return lines;
}

DWORD ControlStyle(platform::FieldKind kind) {
    switch (kind) {
    case platform::FieldKind::Choice:
        return CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    case platform::FieldKind::Text:
        return WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    case platform::FieldKind::Secret:
        return WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD;
    case platform::FieldKind::Number:
        return WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER;
    case platform::FieldKind::Check:
        return BS_AUTOCHECKBOX | WS_TABSTOP;
    case platform::FieldKind::Note:
        // Read, selected and copied, never changed; a tab stop so that a screen reader reaches it.
        return WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;
    }
    return 0;
}

WORD ControlClass(platform::FieldKind kind) {
    switch (kind) {
    case platform::FieldKind::Choice:
        return kComboBoxClass;
    case platform::FieldKind::Check:
        return kButtonClass;
    default:
        return kEditClass;
    }
}

bool IsEdit(platform::FieldKind kind) {
    return ControlClass(kind) == kEditClass;
}

// The characters that the field takes as typed: a number's digits, or the field's length.
int TypedLimit(const platform::FormField& field) {
    if (field.kind == platform::FieldKind::Number && field.maximum > 0) {
        return static_cast<int>(std::to_string(field.maximum).size());
    }
    return field.maxLength;
}

// The width in pixels of a text in the dialog's font.
int TextWidth(HWND dialog, const std::string& text) {
    HDC context = GetDC(dialog);
    HGDIOBJ old = SelectObject(context, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(context, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(context, old);
    ReleaseDC(dialog, context);
    return size.cx;
}

// The height in pixels that the text takes wrapped at that width.
int WrappedHeight(HWND dialog, const std::string& text, int width) {
    HDC context = GetDC(dialog);
    HGDIOBJ old = SelectObject(context, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    RECT box{0, 0, width, 0};
    DrawTextA(context, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(context, old);
    ReleaseDC(dialog, context);
    return box.bottom - box.top;
}

} // namespace

Win32FormDialog::Win32FormDialog(const platform::FormRequest& request, const platform::FormHandlers& handlers,
                                 const platform::ExceptionGuard& guard)
    : request_(request), handlers_(handlers), guard_(guard) {
    int id = kFirstFieldId;
    for (const platform::FormField& field : request.fields) {
        Row row{field};
        if (field.kind != platform::FieldKind::Check) {
            row.labelId = id;
        }
        row.controlId = id + 1;
        rows_.push_back(row);
        id += 2;
    }
    id = kFirstButtonId;
    for (const platform::FormButton& button : request.buttons) {
        buttons_.push_back({button, id++});
    }
}

platform::FormResult Win32FormDialog::Run(HWND owner) {
    owner_ = owner;
    // The places are set once the dialog knows its font; the template gives the order, which is
    // the order for Tab and for the screen readers' labels.
    DialogTemplate layout;
    // The outcome line, OK and Cancel, the request's buttons, and each field with its label.
    int items = 3 + static_cast<int>(buttons_.size());
    for (const Row& row : rows_) {
        items += row.labelId != 0 ? 2 : 1;
    }
    layout.Header(kDialogStyle, items, 2 * kMargin + kControlWidth, 60, L"MS Shell Dlg", 8);
    for (const Row& row : rows_) {
        if (row.labelId != 0) {
            layout.Item(kStaticClass, SS_LEFT, 0, 0, 1, 1, row.labelId, L"");
        }
        layout.Item(ControlClass(row.field.kind), ControlStyle(row.field.kind), 0, 0, 1,
                    row.field.kind == platform::FieldKind::Choice ? kDroppedListHeight : 1, row.controlId, L"");
    }
    layout.Item(kStaticClass, SS_LEFT | SS_NOPREFIX, 0, 0, 1, 1, kOutcomeId, L"");
    for (const Button& button : buttons_) {
        layout.Item(kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 1, 1, button.controlId, L"");
    }
    layout.Item(kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 1, 1, IDOK, L"OK");
    layout.Item(kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 1, 1, IDCANCEL, L"Cancel");

    const INT_PTR ended = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), layout.Get(), owner,
                                                  &Win32FormDialog::Procedure, reinterpret_cast<LPARAM>(this));
    dialog_ = nullptr;
    switch (ended) {
    case IDOK:
        return platform::FormResult::Accepted;
    case IDCANCEL:
        return platform::FormResult::Cancelled;
    default:
        return platform::FormResult::Failed;
    }
}

INT_PTR CALLBACK Win32FormDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    }
    auto* self = reinterpret_cast<Win32FormDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!self) {
        return FALSE;
    }
    INT_PTR handled = FALSE;
    self->guard_.Run([&] {
        switch (message) {
        case WM_INITDIALOG:
            // True: the system puts the focus on the first field, unless the opening handler
            // put it elsewhere.
            handled = self->Initialise(dialog) ? FALSE : TRUE;
            break;
        case WM_COMMAND:
            self->Command(LOWORD(wParam), HIWORD(wParam));
            handled = TRUE;
            break;
        case WM_DESTROY:
            // The tooltip is owned by the dialog and ends with it, whichever of the two the
            // system takes down first; its handle must not outlive it.
            if (self->tip_ && IsWindow(self->tip_)) {
                DestroyWindow(self->tip_);
            }
            self->tip_ = nullptr;
            break;
        default:
            break;
        }
    });
    return handled;
}

bool Win32FormDialog::Initialise(HWND dialog) {
    dialog_ = dialog;
    ++quiet_;
    SetWindowTextA(dialog_, request_.title.c_str());
    outcome_ = GetDlgItem(dialog_, kOutcomeId);
    // The hints' tooltip is one of the bar classes, which a dialog opened before the main window
    // would find unregistered.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog_, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    if (tip_) {
        SendMessageA(tip_, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    }
    for (Row& row : rows_) {
        row.control = GetDlgItem(dialog_, row.controlId);
        if (row.labelId != 0) {
            row.label = GetDlgItem(dialog_, row.labelId);
            SetWindowTextA(row.label, row.field.label.c_str());
        } else {
            SetWindowTextA(row.control, row.field.label.c_str());
        }
        if (IsEdit(row.field.kind) && TypedLimit(row.field) > 0) {
            SendMessageA(row.control, EM_SETLIMITTEXT, static_cast<WPARAM>(TypedLimit(row.field)), 0);
        }
        if (row.field.kind == platform::FieldKind::Secret) {
            const LRESULT character = SendMessageA(row.control, EM_GETPASSWORDCHAR, 0, 0);
            if (character != 0) {
                maskCharacter_ = static_cast<WPARAM>(character);
            }
        }
        if (row.field.kind == platform::FieldKind::Choice) {
            FillChoices(row, row.field.text);
        } else {
            WriteText(row, row.field.text);
        }
        AddTool(row.control, row.field.hint);
    }
    for (Button& button : buttons_) {
        button.control = GetDlgItem(dialog_, button.controlId);
        SetWindowTextA(button.control, button.button.caption.c_str());
    }
    --quiet_;
    for (const Row& row : rows_) {
        if (!row.field.visible) {
            SetVisible(row.field.id, false);
        }
    }
    // Before the dialog shows, so that it never shows a field that the first state hides.
    bool focused = false;
    if (handlers_.onOpen) {
        const auto handler = handlers_.onOpen;
        const HWND before = GetFocus();
        guard_.Run([&] { handler(*this); });
        focused = GetFocus() != before && IsChild(dialog_, GetFocus());
    }
    Layout();
    Centre();
    return focused;
}

void Win32FormDialog::Command(int controlId, WORD notification) {
    if (controlId == IDOK) {
        Accept();
        return;
    }
    if (controlId == IDCANCEL) {
        EndDialog(dialog_, IDCANCEL);
        return;
    }
    for (const Button& button : buttons_) {
        if (button.controlId == controlId && notification == BN_CLICKED) {
            const auto handler = handlers_.onButton;
            if (handler) {
                guard_.Run([&] { handler(*this, button.button.id); });
            }
            return;
        }
    }
    ChangedByUser(controlId, notification);
}

void Win32FormDialog::Accept() {
    // The dialog manager sends OK's command for Enter when no button is the default, whether OK
    // is enabled or not.
    if (!IsWindowEnabled(GetDlgItem(dialog_, IDOK))) {
        return;
    }
    std::string refused;
    bool answered = !handlers_.onAccept;
    if (handlers_.onAccept) {
        const auto handler = handlers_.onAccept;
        guard_.Run([&] {
            refused = handler(*this);
            answered = true;
        });
    }
    if (!answered) {
        return; // the handler failed: nothing was decided, the dialog stays
    }
    if (refused.empty()) {
        EndDialog(dialog_, IDOK);
    } else {
        SetOutcome(refused);
    }
}

void Win32FormDialog::ChangedByUser(int controlId, WORD notification) {
    if (quiet_ > 0 || !handlers_.onChange) {
        return;
    }
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.controlId == controlId; });
    if (row == rows_.end()) {
        return;
    }
    bool changed = false;
    switch (row->field.kind) {
    case platform::FieldKind::Choice:
        changed = notification == CBN_SELCHANGE;
        break;
    case platform::FieldKind::Check:
        changed = notification == BN_CLICKED;
        break;
    case platform::FieldKind::Note:
        break;
    default:
        changed = notification == EN_CHANGE;
        break;
    }
    if (changed) {
        const auto handler = handlers_.onChange;
        const std::string id = row->field.id;
        guard_.Run([&] { handler(*this, id); });
    }
}

void Win32FormDialog::FillChoices(Row& row, const std::string& chosen) {
    ++quiet_;
    SendMessageA(row.control, CB_RESETCONTENT, 0, 0);
    for (const std::string& choice : row.field.choices) {
        SendMessageA(row.control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.c_str()));
    }
    --quiet_;
    WriteText(row, chosen);
}

void Win32FormDialog::WriteText(Row& row, const std::string& text) {
    ++quiet_;
    switch (row.field.kind) {
    case platform::FieldKind::Choice: {
        // Exactly this item: the list's own search ignores case.
        const auto found = std::find(row.field.choices.begin(), row.field.choices.end(), text);
        const WPARAM index = found == row.field.choices.end() ? static_cast<WPARAM>(-1)
                                                              : static_cast<WPARAM>(found - row.field.choices.begin());
        SendMessageA(row.control, CB_SETCURSEL, index, 0);
        break;
    }
    case platform::FieldKind::Check:
        SendMessageA(row.control, BM_SETCHECK, text == "1" ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case platform::FieldKind::Text:
    case platform::FieldKind::Secret:
        SetWindowTextA(row.control, text.substr(0, static_cast<std::size_t>(std::max(0, row.field.maxLength))).c_str());
        break;
    default:
        SetWindowTextA(row.control, text.c_str());
        break;
    }
    --quiet_;
}

void Win32FormDialog::AddTool(HWND control, const std::string& hint) {
    if (!tip_) {
        return; // the dialog works without its hints
    }
    TTTOOLINFOA tool{};
    // Version 2's size, which the comctl32 that a program without a version 6 manifest gets reads.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    std::string text = hint;
    tool.lpszText = text.data();
    SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32FormDialog::Layout() {
    const auto across = [this](int units) {
        RECT box{0, 0, units, 0};
        MapDialogRect(dialog_, &box);
        return static_cast<int>(box.right);
    };
    const auto down = [this](int units) {
        RECT box{0, 0, 0, units};
        MapDialogRect(dialog_, &box);
        return static_cast<int>(box.bottom);
    };
    // Drawn anew where it lands: a row that moves while another one hides or shows, before either
    // has been painted, would otherwise take the pixels of what stood at its old place, and show
    // one field's label beside another's control.
    const auto place = [](HWND window, int left, int top, int width, int height) {
        SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    };

    labelColumn_ = std::max(labelColumn_, across(kMinimumLabelColumn));
    for (const Row& row : rows_) {
        if (row.label) {
            labelColumn_ = std::max(labelColumn_, TextWidth(dialog_, WithoutMnemonic(row.field.label)) + across(2));
        }
    }
    const int margin = across(kMargin);
    const int controlLeft = margin + labelColumn_ + across(kGap);
    int buttonsWidth = 0;
    std::vector<std::pair<HWND, int>> buttonRow;
    for (const Button& button : buttons_) {
        buttonRow.emplace_back(button.control, 0);
    }
    buttonRow.emplace_back(GetDlgItem(dialog_, IDOK), 0);
    buttonRow.emplace_back(GetDlgItem(dialog_, IDCANCEL), 0);
    for (auto& [button, width] : buttonRow) {
        width = std::max(across(kButtonWidth),
                         TextWidth(dialog_, WithoutMnemonic(WindowText(button))) + across(kButtonPadding));
        buttonsWidth += width + (buttonsWidth > 0 ? across(kGap) : 0);
    }
    const int contentWidth = std::max(labelColumn_ + across(kGap) + across(kControlWidth), buttonsWidth);
    const int controlWidth = contentWidth - labelColumn_ - across(kGap);

    int top = down(kMargin);
    for (const Row& row : rows_) {
        const int shown = row.visible ? SW_SHOWNA : SW_HIDE;
        ShowWindow(row.control, shown);
        if (row.label) {
            ShowWindow(row.label, shown);
        }
        if (!row.visible) {
            continue;
        }
        if (row.label) {
            place(row.label, margin, top + down(kLabelDrop), labelColumn_, down(kLabelHeight));
        }
        const int height = row.field.kind == platform::FieldKind::Choice  ? down(kDroppedListHeight)
                           : row.field.kind == platform::FieldKind::Check ? down(kCheckHeight)
                                                                          : down(kControlHeight);
        place(row.control, controlLeft, top, controlWidth, height);
        top += down(kRowPitch);
    }
    if (outcomeText_.empty()) {
        ShowWindow(outcome_, SW_HIDE);
    } else {
        const int height = WrappedHeight(dialog_, WithWindowsLineBreaks(outcomeText_), contentWidth);
        place(outcome_, margin, top, contentWidth, height);
        ShowWindow(outcome_, SW_SHOWNA);
        top += height + down(kGap);
    }
    top += down(kGap);
    int left = margin + contentWidth - buttonsWidth;
    for (const auto& [button, width] : buttonRow) {
        place(button, left, top, width, down(kButtonHeight));
        left += width + across(kGap);
    }
    top += down(kButtonHeight) + down(kMargin);

    RECT frame{0, 0, contentWidth + 2 * margin, top};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(dialog_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(dialog_, GWL_EXSTYLE)));
    SetWindowPos(dialog_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Over the owner, or in the middle of the screen's work area, now that the size is known.
void Win32FormDialog::Centre() {
    RECT area{};
    if (owner_) {
        GetWindowRect(owner_, &area);
    } else {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT own{};
    GetWindowRect(dialog_, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    const int left = std::max(0, static_cast<int>(area.left + (area.right - area.left - width) / 2));
    const int top = std::max(0, static_cast<int>(area.top + (area.bottom - area.top - height) / 2));
    SetWindowPos(dialog_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A control that hides or is disabled must not keep the focus, which would leave the keyboard
// nowhere.
void Win32FormDialog::MoveFocusFrom(HWND control) {
    if (GetFocus() == control) {
        SendMessageA(dialog_, WM_NEXTDLGCTL, 0, FALSE);
    }
}

Win32FormDialog::Row* Win32FormDialog::FindRow(const std::string& id) {
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.field.id == id; });
    return found == rows_.end() || !dialog_ ? nullptr : &*found;
}

const Win32FormDialog::Row* Win32FormDialog::FindRow(const std::string& id) const {
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.field.id == id; });
    return found == rows_.end() || !dialog_ ? nullptr : &*found;
}

HWND Win32FormDialog::FindButton(const std::string& id) const {
    if (!dialog_) {
        return nullptr;
    }
    if (id == "ok") {
        return GetDlgItem(dialog_, IDOK);
    }
    const auto found =
        std::find_if(buttons_.begin(), buttons_.end(), [&](const Button& button) { return button.button.id == id; });
    return found == buttons_.end() ? nullptr : found->control;
}

std::string Win32FormDialog::Text(const std::string& id) const {
    const Row* row = FindRow(id);
    if (!row) {
        return {};
    }
    switch (row->field.kind) {
    case platform::FieldKind::Choice: {
        const LRESULT index = SendMessageA(row->control, CB_GETCURSEL, 0, 0);
        return index >= 0 && static_cast<std::size_t>(index) < row->field.choices.size()
                   ? row->field.choices[static_cast<std::size_t>(index)]
                   : std::string();
    }
    case platform::FieldKind::Check:
        return SendMessageA(row->control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0";
    default:
        return WindowText(row->control);
    }
}

void Win32FormDialog::SetText(const std::string& id, const std::string& text) {
    if (Row* row = FindRow(id)) {
        WriteText(*row, text);
    }
}

void Win32FormDialog::SetChoices(const std::string& id, const std::vector<std::string>& choices) {
    Row* row = FindRow(id);
    if (!row || row->field.kind != platform::FieldKind::Choice) {
        return;
    }
    const std::string chosen = Text(id);
    row->field.choices = choices;
    FillChoices(*row, chosen);
}

void Win32FormDialog::SetLabel(const std::string& id, const std::string& label) {
    Row* row = FindRow(id);
    if (!row) {
        return;
    }
    row->field.label = label;
    ++quiet_;
    SetWindowTextA(row->label ? row->label : row->control, label.c_str());
    --quiet_;
    Layout();
}

void Win32FormDialog::SetHint(const std::string& id, const std::string& hint) {
    Row* row = FindRow(id);
    if (!row || !tip_) {
        return;
    }
    row->field.hint = hint;
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog_;
    tool.uId = reinterpret_cast<UINT_PTR>(row->control);
    std::string text = hint;
    tool.lpszText = text.data();
    SendMessageA(tip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32FormDialog::SetVisible(const std::string& id, bool visible) {
    Row* row = FindRow(id);
    if (!row || row->visible == visible) {
        return;
    }
    if (!visible) {
        MoveFocusFrom(row->control);
    }
    row->visible = visible;
    Layout();
}

void Win32FormDialog::SetEnabled(const std::string& id, bool enabled) {
    HWND control = nullptr;
    if (Row* row = FindRow(id)) {
        control = row->control;
        if (row->label) {
            EnableWindow(row->label, enabled);
        }
    } else {
        control = FindButton(id);
    }
    if (!control) {
        return;
    }
    if (!enabled) {
        MoveFocusFrom(control);
    }
    EnableWindow(control, enabled);
}

void Win32FormDialog::SetMasked(const std::string& id, bool masked) {
    Row* row = FindRow(id);
    if (!row || row->field.kind != platform::FieldKind::Secret) {
        return;
    }
    SendMessageA(row->control, EM_SETPASSWORDCHAR, masked ? maskCharacter_ : 0, 0);
    // The edit control does not redraw its text for the new character by itself.
    InvalidateRect(row->control, nullptr, TRUE);
}

void Win32FormDialog::SetOutcome(const std::string& text) {
    if (!dialog_) {
        return;
    }
    outcomeText_ = text;
    SetWindowTextA(outcome_, WithWindowsLineBreaks(text).c_str());
    // Screen readers hear a new outcome as the line's new name. Wine's window procedure does not
    // tell of the change that setting the text makes, so the dialog tells it.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, outcome_, OBJID_WINDOW, CHILDID_SELF);
    Layout();
}

void Win32FormDialog::Focus(const std::string& id) {
    HWND control = nullptr;
    if (const Row* row = FindRow(id)) {
        control = row->control;
    } else {
        control = FindButton(id);
    }
    // The control's own style, not whether it shows: the dialog itself is not up yet while the
    // opening handler runs.
    if (control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(control)) {
        SendMessageA(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    }
}

} // namespace quorvik::win32
