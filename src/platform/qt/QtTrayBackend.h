#pragma once

#include "platform/Application.h"
#include "platform/TrayPlatform.h"
#include "platform/qt/QtTrayApplication.h"
#include "platform/qt/QtTrayFileVersion.h"
#include "platform/qt/QtTrayInput.h"
#include "platform/qt/QtTrayShell.h"
#include "platform/qt/QtTrayWindows.h"

namespace quorvik::qt {

// The notification icon's platform on Qt, in one piece: build it once the QApplication exists,
// keep it alive as long as any notification icon made from Platform(), and hand Platform() to
// the icon's constructor.
class QtTrayBackend {
public:
    explicit QtTrayBackend(platform::IApplication& application)
        : application_(application), trayApplication_(application) {}

    platform::TrayPlatform Platform() {
        return {shell_, windows_, input_, fileVersion_, application_, trayApplication_};
    }
    // The notification area, which also shows the tray menu where a StatusNotifierItem host asks.
    QtTrayShell& Shell() { return shell_; }
    // The window that the tray treats as the application's main form.
    void SetMainWindow(QWidget* window) { trayApplication_.SetMainWindow(window); }

private:
    platform::IApplication& application_;
    QtTrayWindows windows_;
    QtTrayShell shell_{windows_};
    QtTrayInput input_;
    QtTrayFileVersion fileVersion_;
    QtTrayApplication trayApplication_;
};

} // namespace quorvik::qt
