#include "platform/win32/Win32HostList.h"

#include <stdexcept>

namespace quorvik::win32 {

namespace {

// Each entry is one line of the box's font, as a list box with text of its own makes it.
int LineHeight(HWND box) {
    HDC dc = GetDC(box);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    return metrics.tmHeight;
}

} // namespace

Win32HostList::Win32HostList(HWND box, const platform::ExceptionGuard& guard)
    : box_(box), guard_(guard), tip_(box, nullptr) {
    BindCommandTarget(box_, *this);
    SendMessageA(box_, LB_SETITEMHEIGHT, 0, MAKELPARAM(LineHeight(box_), 0));
}

void Win32HostList::EndInsertRow() {
    const LRESULT inserted = SendMessageA(box_, LB_INSERTSTRING, static_cast<WPARAM>(insertedRow_), 0);
    if (inserted == LB_ERR || inserted == LB_ERRSPACE) {
        throw std::runtime_error("the list box refused the entry");
    }
    tip_.EntriesMoved();
}

void Win32HostList::SetToolTips(RowText textOf) {
    // Asked from the box's window procedure: what the logic throws ends at the guard, with no tip.
    tip_.SetText([this, textOf = std::move(textOf)](int row) {
        std::string text;
        guard_.Run([&] { text = textOf(row); });
        return text;
    });
}

void Win32HostList::BeginRemoveRow(int row) {
    SendMessageA(box_, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    tip_.EntriesMoved();
}

void Win32HostList::BeginReset() {
    SendMessageA(box_, LB_RESETCONTENT, 0, 0);
}

void Win32HostList::EndReset() {
    const LRESULT set = SendMessageA(box_, LB_SETCOUNT, static_cast<WPARAM>(rows_->Count()), 0);
    if (set == LB_ERR || set == LB_ERRSPACE) {
        throw std::runtime_error("the list box refused the entries");
    }
    tip_.EntriesMoved();
}

int Win32HostList::SelectedRow() const {
    const LRESULT selected = SendMessageA(box_, LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

void Win32HostList::SelectRow(int row) {
    SendMessageA(box_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void Win32HostList::OnCommand(WORD notification) noexcept {
    // The box reports a change of selection by mouse or keyboard, never one the program makes.
    if (notification == LBN_SELCHANGE && SelectedRow() != -1) {
        guard_.Run(onClick_);
    }
    if (notification == LBN_DBLCLK && SelectedRow() != -1) {
        guard_.Run(onDoubleClick_);
    }
}

bool Win32HostList::OnContextMenu(POINT screen) noexcept {
    POINT at = screen;
    if (screen.x == -1 && screen.y == -1) {
        // From the keyboard (the Menu key, Shift+F10): beside the selected entry.
        const int row = SelectedRow();
        RECT place{};
        if (row < 0 ||
            SendMessageA(box_, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&place)) == LB_ERR) {
            return true;
        }
        at = {place.left + (place.bottom - place.top), place.bottom};
        ClientToScreen(box_, &at);
    } else {
        // A right click selects the entry under the pointer, as the user's own selection.
        POINT client = screen;
        ScreenToClient(box_, &client);
        const LRESULT hit = SendMessageA(box_, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
        if (HIWORD(hit) != 0) {
            return true; // not on an entry
        }
        const int row = static_cast<int>(LOWORD(hit));
        if (row != SelectedRow()) {
            SelectRow(row);
            guard_.Run(onClick_);
        }
    }
    if (SelectedRow() != -1 && onContextMenu_) {
        guard_.Run([this, at] { onContextMenu_(at.x, at.y); });
    }
    return true;
}

std::string_view Win32HostList::DrawnText(int row) const {
    return rows_ != nullptr && row >= 0 && row < rows_->Count() ? rows_->At(row) : std::string_view();
}

bool Win32HostList::OnDrawItem(const DRAWITEMSTRUCT& item) noexcept {
    // No entry (an empty box that has the focus): only the focus frame.
    if (item.itemID != static_cast<UINT>(-1)) {
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        const HGDIOBJ oldFont = SelectObject(item.hDC, reinterpret_cast<HGDIOBJ>(SendMessageA(box_, WM_GETFONT, 0, 0)));
        const COLORREF oldColour =
            SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
        const std::string_view name = DrawnText(static_cast<int>(item.itemID));
        RECT text = item.rcItem;
        text.left += 2; // where a list box with text of its own puts it
        DrawTextA(item.hDC, name.data(), static_cast<int>(name.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SetBkMode(item.hDC, oldMode);
        SetTextColor(item.hDC, oldColour);
        SelectObject(item.hDC, oldFont);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item.hDC, &item.rcItem);
    }
    return true;
}

} // namespace quorvik::win32
