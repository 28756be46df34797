#pragma once

#include "platform/Application.h"
#include "platform/TrayPlatform.h"
#include "platform/qt/QtTrayForm.h"

#include <QWidget>

namespace quorvik::qt {

// The application's active and main form, and its exception handler, for the tray.
class QtTrayApplication : public platform::ITrayApplication {
public:
    explicit QtTrayApplication(platform::IApplication& application) : application_(application) {}

    // The window that the program regards as its main form; none until it is set.
    void SetMainWindow(QWidget* window) { mainForm_.Bind(window); }

    platform::ITrayForm* ActiveForm() override;
    platform::ITrayForm* MainForm() override;
    // The application's handler takes the error; who raised it does not change what it does.
    void HandleException(platform::TObject* sender, std::exception_ptr error) override;

private:
    platform::IApplication& application_;
    QtTrayForm activeForm_;
    QtTrayForm mainForm_;
};

} // namespace quorvik::qt
