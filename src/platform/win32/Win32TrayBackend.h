#pragma once

#include "platform/Application.h"
#include "platform/ExceptionGuard.h"
#include "platform/TrayPlatform.h"
#include "platform/win32/Win32TrayApplication.h"
#include "platform/win32/Win32TrayFileVersion.h"
#include "platform/win32/Win32TrayInput.h"
#include "platform/win32/Win32TrayShell.h"
#include "platform/win32/Win32TrayWindows.h"

namespace quorvik::win32 {

// The notification icon's platform on Windows, in one piece: keep it alive as long as any
// notification icon made from Platform(), and hand Platform() to the icon's constructor.
class Win32TrayBackend {
public:
    Win32TrayBackend(platform::IApplication& application, const platform::ExceptionGuard& guard,
                     const Win32WindowMaker& maker = SystemWindowMaker())
        : application_(application), windows_(guard, maker), trayApplication_(application) {
        windows_.SetOnShellRestart([this] { shell_.AddAgain(); });
    }

    platform::TrayPlatform Platform() {
        return {shell_, windows_, input_, fileVersion_, application_, trayApplication_};
    }
    // The window that the tray treats as the application's main form.
    void SetMainWindow(HWND window) { trayApplication_.SetMainWindow(window); }

private:
    platform::IApplication& application_;
    Win32TrayWindows windows_;
    Win32TrayShell shell_;
    Win32TrayInput input_;
    Win32TrayFileVersion fileVersion_;
    Win32TrayApplication trayApplication_;
};

} // namespace quorvik::win32
