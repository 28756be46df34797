#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Widgets.h"

#include <QMetaObject>
#include <QPushButton>

namespace quorvik::qt {

class QtButton : public platform::IButton {
public:
    QtButton(QPushButton& button, const platform::ExceptionGuard& guard) : button_(button), guard_(guard) {}
    ~QtButton() override;
    QtButton(const QtButton&) = delete;
    QtButton& operator=(const QtButton&) = delete;

    // Replaces any earlier handler.
    void SetOnClick(std::function<void()> handler) override;

private:
    QPushButton& button_;
    const platform::ExceptionGuard& guard_;
    QMetaObject::Connection connection_;
};

} // namespace quorvik::qt
