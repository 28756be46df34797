#pragma once

#include "platform/TrayPlatform.h"

#include <QPointer>
#include <QWidget>

namespace quorvik::qt {

// A Qt top-level window as the tray sees it.
class QtTrayForm : public platform::ITrayForm {
public:
    void Bind(QWidget* window) { window_ = window; }
    QWidget* Window() const { return window_; }
    // Drops a mouse or keyboard grab held inside the window, as a cancel-mode notice does.
    void CancelMode() override;

private:
    QPointer<QWidget> window_;
};

} // namespace quorvik::qt
