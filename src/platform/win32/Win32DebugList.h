#pragma once

#include "platform/Widgets.h"

#include <windows.h>

namespace quorvik::win32 {

// The debug list on a plain list box; lines are only appended.
class Win32DebugList : public platform::IDebugList {
public:
    explicit Win32DebugList(HWND box) : box_(box) {}

    void Append(const std::string& line) override;

private:
    HWND box_;
};

} // namespace quorvik::win32
