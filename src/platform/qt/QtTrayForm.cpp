#include "platform/qt/QtTrayForm.h"

namespace quorvik::qt {

void QtTrayForm::CancelMode() {
    if (!window_) {
        return;
    }
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber && grabber->window() == window_) {
        grabber->releaseMouse();
    }
    if (QWidget* grabber = QWidget::keyboardGrabber(); grabber && grabber->window() == window_) {
        grabber->releaseKeyboard();
    }
}

} // namespace quorvik::qt
