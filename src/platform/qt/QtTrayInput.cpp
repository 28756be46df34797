#include "platform/qt/QtTrayInput.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPoint>

namespace quorvik::qt {

namespace {

Qt::KeyboardModifier ModifierFor(platform::ModifierKey key) {
    switch (key) {
    case platform::ModifierKey::Shift:
        return Qt::ShiftModifier;
    case platform::ModifierKey::Ctrl:
        return Qt::ControlModifier;
    case platform::ModifierKey::Alt:
        return Qt::AltModifier;
    }
    return Qt::NoModifier;
}

} // namespace

platform::TPoint QtTrayInput::CursorPosition() {
    const QPoint at = QCursor::pos();
    return {at.x(), at.y()};
}

bool QtTrayInput::IsKeyDown(platform::ModifierKey key) {
    return QGuiApplication::queryKeyboardModifiers().testFlag(ModifierFor(key));
}

} // namespace quorvik::qt
