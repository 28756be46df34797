#include "platform/win32/Win32DebugList.h"

namespace quorvik::win32 {

void Win32DebugList::AddLine(const std::string& line) {
    SendMessageA(box_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

int Win32DebugList::LineCount() const {
    return static_cast<int>(SendMessageA(box_, LB_GETCOUNT, 0, 0));
}

void Win32DebugList::RemoveFirstLine() {
    SendMessageA(box_, LB_DELETESTRING, 0, 0);
}

} // namespace quorvik::win32
