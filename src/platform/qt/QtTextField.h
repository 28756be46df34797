#pragma once

#include "platform/Widgets.h"

#include <QLineEdit>

namespace quorvik::qt {

// A text field the user may type into; what they type stands until the program sets it again.
class QtTextField : public platform::ITextField {
public:
    explicit QtTextField(QLineEdit& field) : field_(field) {}
    std::string Text() const override;

private:
    void WriteText(const std::string& text) override;
    QLineEdit& field_;
};

} // namespace quorvik::qt
