#include "platform/qt/QtTextField.h"

#include "platform/qt/QtUtf8.h"
namespace quorvik::qt {

void QtTextField::WriteText(const std::string& text) {
    field_.setText(FromUtf8(text));
}

std::string QtTextField::Text() const {
    return ToUtf8(field_.text());
}

} // namespace quorvik::qt
