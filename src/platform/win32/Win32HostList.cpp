#include "platform/win32/Win32HostList.h"

#include <stdexcept>
#include <string>

namespace quorvik::win32 {

Win32HostList::Win32HostList(HWND box, const platform::ExceptionGuard& guard) : box_(box), guard_(guard) {
    BindCommandTarget(box_, *this);
}

void Win32HostList::Insert(int row, std::string_view name) {
    const std::string text(name); // the box takes a terminated string
    const LRESULT inserted =
        SendMessageA(box_, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.c_str()));
    if (inserted == LB_ERR || inserted == LB_ERRSPACE) {
        throw std::runtime_error("the list box refused the entry");
    }
}

void Win32HostList::EndInsertRow() {
    Insert(insertedRow_, rows_->At(insertedRow_));
}

void Win32HostList::BeginRemoveRow(int row) {
    SendMessageA(box_, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
}

void Win32HostList::BeginReset() {
    SendMessageA(box_, LB_RESETCONTENT, 0, 0);
}

void Win32HostList::EndReset() {
    const int count = rows_->Count();
    // Drawn once when all rows are in, not after each.
    SendMessageA(box_, WM_SETREDRAW, FALSE, 0);
    for (int row = 0; row < count; ++row) {
        Insert(row, rows_->At(row));
    }
    SendMessageA(box_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(box_, nullptr, TRUE);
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
}

} // namespace quorvik::win32
