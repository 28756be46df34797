#include "platform/win32/Win32DebugList.h"

namespace quorvik::win32 {

void Win32DebugList::Append(const std::string& line) {
    SendMessageA(box_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

} // namespace quorvik::win32
