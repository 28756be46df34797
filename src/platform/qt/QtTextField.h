#pragma once

#include "platform/Widgets.h"

#include <QLineEdit>

namespace quorvik::qt {

// A text field the user may type into; what they type stands until the program sets it again.
class QtTextField : public platform::ITextField {
public:
    explicit QtTextField(QLineEdit& field) : field_(field) {}
    void SetText(const std::string& text) override;
    std::string Text() const override;

private:
    QLineEdit& field_;
};

} // namespace quorvik::qt
