#include "platform/win32/Win32HostList.h"

#include <algorithm>
#include <stdexcept>

namespace quorvik::win32 {

Win32HostList::Win32HostList(HWND box, const platform::ExceptionGuard& guard) : box_(box), guard_(guard) {
    BindCommandTarget(box_, *this);
}

void Win32HostList::Add(const std::string& name) {
    // After any equal names, so a name added twice keeps the order in which it came.
    const auto place = std::upper_bound(names_.begin(), names_.end(), name, platform::HostListLess);
    const int index = static_cast<int>(place - names_.begin());
    const int selected = SelectedIndex();
    const LRESULT inserted =
        SendMessageA(box_, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name.c_str()));
    if (inserted == LB_ERR || inserted == LB_ERRSPACE) {
        throw std::runtime_error("the list box refused the entry");
    }
    names_.insert(place, name);
    // The selected entry stays selected as it moves down.
    if (selected >= index) {
        Select(selected + 1);
    }
}

void Win32HostList::RemoveAt(int index) {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list index out of bounds");
    }
    const int selected = SelectedIndex();
    SendMessageA(box_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    names_.erase(names_.begin() + index);
    if (selected == index) {
        Select(-1);
    } else if (selected > index) {
        Select(selected - 1);
    }
}

const std::string& Win32HostList::At(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list index out of bounds");
    }
    return names_[static_cast<std::size_t>(index)];
}

int Win32HostList::Count() const {
    return static_cast<int>(names_.size());
}

int Win32HostList::SelectedIndex() const {
    const LRESULT selected = SendMessageA(box_, LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

void Win32HostList::Select(int index) const {
    SendMessageA(box_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void Win32HostList::OnCommand(WORD notification) noexcept {
    // The box reports a change of selection by mouse or keyboard, never one the program makes.
    if (notification == LBN_SELCHANGE && SelectedIndex() != -1) {
        guard_.Run(onClick_);
    }
}

} // namespace quorvik::win32
