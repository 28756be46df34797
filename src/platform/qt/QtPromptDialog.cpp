#include "platform/qt/QtPromptDialog.h"

#include "platform/qt/QtUtf8.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvik::qt {

QtPromptDialog::QtPromptDialog(const platform::PromptRequest& request, QWidget* parent)
    : QDialog(parent), prefilled_(FromUtf8(request.prefilled)) {
    setObjectName(QStringLiteral("PromptDialog"));
    setWindowTitle(FromUtf8(request.title));
    setWindowModality(Qt::ApplicationModal);

    auto* prompt = new QLabel(FromUtf8(request.prompt), this);
    prompt->setObjectName(QStringLiteral("Prompt"));
    // Shown as typed: a host name must never be read as markup.
    prompt->setTextFormat(Qt::PlainText);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("Field"));
    if (request.maxLength > 0) {
        field_->setMaxLength(request.maxLength);
    }
    field_->setEchoMode(request.masked ? QLineEdit::Password : QLineEdit::Normal);
    field_->setText(prefilled_);
    field_->selectAll();
    field_->setMinimumWidth(240);
    prompt->setBuddy(field_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("OK"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    field_->setFocus();
}

QString QtPromptDialog::Answer() const {
    return result() == QDialog::Accepted ? field_->text() : prefilled_;
}

} // namespace quorvik::qt
