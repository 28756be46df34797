#pragma once

// The platform's tray names come before the system headers, whose macros share some of them.
#include "platform/Application.h"
#include "platform/TrayPlatform.h"
#include "platform/win32/Win32TrayForm.h"

namespace quorvik::win32 {

// The application's active and main form, and its exception handler, for the tray.
class Win32TrayApplication : public platform::ITrayApplication {
public:
    explicit Win32TrayApplication(platform::IApplication& application) : application_(application) {}

    void SetMainWindow(HWND window) { mainForm_.Bind(window); }

    platform::ITrayForm* ActiveForm() override;
    platform::ITrayForm* MainForm() override;
    // The application's handler takes the error; who raised it does not change what it does.
    void HandleException(platform::TObject* sender, std::exception_ptr error) override;

private:
    platform::IApplication& application_;
    Win32TrayForm activeForm_;
    Win32TrayForm mainForm_;
};

} // namespace quorvik::win32
