#pragma once

#include "platform/TrayPlatform.h"

#include <windows.h>

namespace quorvik::win32 {

// A top-level window as the tray sees it.
class Win32TrayForm : public platform::ITrayForm {
public:
    void Bind(HWND window) { window_ = window; }
    HWND Window() const { return window_; }
    // The system's cancel-mode notice: the window drops any mouse capture it holds.
    void CancelMode() override;

private:
    HWND window_ = nullptr;
};

} // namespace quorvik::win32
