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

} // namespace quorvik::qt
