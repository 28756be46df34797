#include "platform/qt/QtTextField.h"

namespace quorvik::qt {

void QtTextField::SetText(const std::string& text) {
    field_.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string QtTextField::Text() const {
    return field_.text().toStdString();
}

} // namespace quorvik::qt
