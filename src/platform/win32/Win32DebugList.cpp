#include "platform/win32/Win32DebugList.h"

#include <algorithm>
#include <string>

namespace quorvik::win32 {

Win32DebugList::Win32DebugList(HWND box) : box_(box), tip_(box, [this](int line) { return LineText(line); }) {}

std::string Win32DebugList::LineText(int line) const {
    std::string text;
    const LRESULT length = SendMessageA(box_, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        SendMessageA(box_, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
    }
    return text;
}

// Whether the last line is in view: the lines from the top one on fill the box to its end.
bool Win32DebugList::ShowsLastLine() const {
    const int count = LineCount();
    if (count == 0) {
        return true;
    }
    RECT client{};
    GetClientRect(box_, &client);
    const int lineHeight = std::max(1, static_cast<int>(SendMessageA(box_, LB_GETITEMHEIGHT, 0, 0)));
    const int rows = std::max(1, static_cast<int>(client.bottom - client.top) / lineHeight);
    const int top = static_cast<int>(SendMessageA(box_, LB_GETTOPINDEX, 0, 0));
    return top + rows >= count;
}

void Win32DebugList::AddLine(const std::string& line) {
    const bool following = ShowsLastLine();
    SendMessageA(box_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (following) {
        // The box scrolls as far as it can towards that line, which puts it at the bottom.
        SendMessageA(box_, LB_SETTOPINDEX, static_cast<WPARAM>(LineCount() - 1), 0);
    }
}

int Win32DebugList::LineCount() const {
    return static_cast<int>(SendMessageA(box_, LB_GETCOUNT, 0, 0));
}

void Win32DebugList::RemoveFirstLine() {
    SendMessageA(box_, LB_DELETESTRING, 0, 0);
    tip_.EntriesMoved(); // every line below has moved up by one
}

} // namespace quorvik::win32
