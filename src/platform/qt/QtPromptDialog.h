#pragma once

#include "platform/Dialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvik::qt {

// The one-line text prompt: a prompt line, a field pre-filled and all selected, "OK" as the
// default button and "Cancel" (also Escape and closing the box).
class QtPromptDialog : public QDialog {
    Q_OBJECT
public:
    QtPromptDialog(const platform::PromptRequest& request, QWidget* parent);

    // The field's text after OK; the pre-filled text after Cancel, Escape or closing the box.
    QString Answer() const;

private:
    QString prefilled_;
    QLineEdit* field_ = nullptr;
};

} // namespace quorvik::qt
