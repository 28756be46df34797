#include "platform/qt/QtTrayApplication.h"

#include <QApplication>

namespace quorvik::qt {

platform::ITrayForm* QtTrayApplication::ActiveForm() {
    activeForm_.Bind(QApplication::activeWindow());
    return activeForm_.Window() ? &activeForm_ : nullptr;
}

platform::ITrayForm* QtTrayApplication::MainForm() {
    return mainForm_.Window() ? &mainForm_ : nullptr;
}

void QtTrayApplication::HandleException(platform::TObject* sender, std::exception_ptr error) {
    (void)sender;
    application_.HandleException(std::move(error));
}

} // namespace quorvik::qt
