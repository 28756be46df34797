#pragma once

#include "platform/Widgets.h"
#include "platform/win32/Win32ListTooltip.h"

#include <windows.h>

namespace quorvik::win32 {

// The debug list on a plain list box. The newest line comes into view as it is added unless the
// user has scrolled back to read an older one, and a tooltip shows the whole line under the
// mouse, which the box is too narrow for.
class Win32DebugList : public platform::IDebugList {
public:
    explicit Win32DebugList(HWND box);

    // The tooltip control, for a test that reads its text.
    HWND Tooltip() const { return tip_.Tooltip(); }

private:
    void AddLine(const std::string& line) override;
    int LineCount() const override;
    void RemoveFirstLine() override;

    bool ShowsLastLine() const;
    std::string LineText(int line) const;

    HWND box_;
    Win32ListTooltip tip_;
};

} // namespace quorvik::win32
