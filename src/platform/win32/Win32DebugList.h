#pragma once

#include "platform/Widgets.h"

#include <windows.h>

namespace quorvik::win32 {

// The debug list on a plain list box. The newest line comes into view as it is added unless the
// user has scrolled back to read an older one, and a tooltip shows the whole line under the
// mouse, which the box is too narrow for.
class Win32DebugList : public platform::IDebugList {
public:
    explicit Win32DebugList(HWND box);
    ~Win32DebugList() override;
    Win32DebugList(const Win32DebugList&) = delete;
    Win32DebugList& operator=(const Win32DebugList&) = delete;

    // The tooltip control, for a test that reads its text.
    HWND Tooltip() const { return tip_; }

private:
    void AddLine(const std::string& line) override;
    int LineCount() const override;
    void RemoveFirstLine() override;

    bool ShowsLastLine() const;
    void PointedAt(LPARAM clientPoint);
    void SetTip(const std::string& text);
    static LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

    HWND box_;
    HWND tip_ = nullptr;
    WNDPROC boxProc_ = nullptr;
    int pointed_ = -1; // the line whose text the tooltip holds
};

} // namespace quorvik::win32
