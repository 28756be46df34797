#include "platform/qt/QtButton.h"

namespace quorvik::qt {

QtButton::~QtButton() {
    QObject::disconnect(connection_);
}

void QtButton::SetOnClick(std::function<void()> handler) {
    QObject::disconnect(connection_);
    connection_ = QObject::connect(&button_, &QPushButton::clicked, guard_.Wrap(std::move(handler)));
}

} // namespace quorvik::qt
