#pragma once

#include "platform/Widgets.h"

#include <windows.h>

namespace quorvik::win32 {

// The debug list on a plain list box.
class Win32DebugList : public platform::IDebugList {
public:
    explicit Win32DebugList(HWND box) : box_(box) {}

private:
    void AddLine(const std::string& line) override;
    int LineCount() const override;
    void RemoveFirstLine() override;

    HWND box_;
};

} // namespace quorvik::win32
