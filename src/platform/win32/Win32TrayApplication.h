#pragma once

#include "platform/TrayApplicationBase.h"
#include "platform/win32/Win32TrayForm.h"

namespace quorvik::win32 {

// The application's forms as the tray sees them: the thread's active window, and the main
// window once it is set.
class Win32TrayApplication : public platform::TrayApplicationBase {
public:
    explicit Win32TrayApplication(platform::IApplication& application) : TrayApplicationBase(application) {}

    void SetMainWindow(HWND window) { mainForm_.Bind(window); }

    platform::ITrayForm* ActiveForm() override;
    platform::ITrayForm* MainForm() override;

private:
    Win32TrayForm activeForm_;
    Win32TrayForm mainForm_;
};

} // namespace quorvik::win32
