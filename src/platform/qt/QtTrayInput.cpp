#include "platform/qt/QtTrayInput.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPoint>

namespace quorvik::qt {

namespace {

// The key-state value of a key that is held down: the high bit set.
constexpr std::int16_t kKeyDown = static_cast<std::int16_t>(0x8000);

Qt::KeyboardModifier ModifierFor(int virtualKey) {
    switch (virtualKey) {
    case platform::VK_SHIFT:
        return Qt::ShiftModifier;
    case platform::VK_CONTROL:
        return Qt::ControlModifier;
    case platform::VK_MENU:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

platform::TPoint QtTrayInput::GetCursorPos() {
    const QPoint at = QCursor::pos();
    return {at.x(), at.y()};
}

std::int16_t QtTrayInput::GetKeyState(int virtualKey) {
    const Qt::KeyboardModifier modifier = ModifierFor(virtualKey);
    if (modifier == Qt::NoModifier) {
        return 0;
    }
    return QGuiApplication::queryKeyboardModifiers().testFlag(modifier) ? kKeyDown : 0;
}

} // namespace quorvik::qt
