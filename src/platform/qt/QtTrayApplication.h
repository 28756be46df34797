#pragma once

#include "platform/TrayApplicationBase.h"
#include "platform/qt/QtTrayForm.h"

#include <QWidget>

namespace quorvik::qt {

// The application's forms as the tray sees them: Qt's active window, and the window set as the
// main one.
class QtTrayApplication : public platform::TrayApplicationBase {
public:
    explicit QtTrayApplication(platform::IApplication& application) : TrayApplicationBase(application) {}

    // The window that the program regards as its main form; none until it is set.
    void SetMainWindow(QWidget* window) { mainForm_.Bind(window); }

    platform::ITrayForm* ActiveForm() override;
    platform::ITrayForm* MainForm() override;

private:
    QtTrayForm activeForm_;
    QtTrayForm mainForm_;
};

} // namespace quorvik::qt
