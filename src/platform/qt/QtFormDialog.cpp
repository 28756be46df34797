#include "platform/qt/QtFormDialog.h"

#include "platform/qt/QtUtf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvik::qt {

namespace {

using platform::FieldKind;

// What a screen reader calls a control: its label as shown, without the "&" that marks the
// mnemonic ("&&" is an ampersand shown).
QString WithoutMnemonic(const QString& label) {
    QString result;
    result.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == u'&' && i + 1 < label.size()) {
            ++i;
        }
        result += label[i];
    }
    return result;
}

void NameControl(QWidget& control, const QString& label) {
    control.setAccessibleName(WithoutMnemonic(label));
}

void DescribeControl(QWidget& control, const std::string& hint) {
    const QString text = FromUtf8(hint);
    control.setToolTip(text);
    control.setAccessibleDescription(text);
}

} // namespace

QtFormDialog::QtFormDialog(const platform::FormRequest& request, const platform::FormHandlers& handlers,
                           QWidget* parent)
    : QDialog(parent), handlers_(handlers) {
    setObjectName(QStringLiteral("FormDialog"));
    setWindowTitle(FromUtf8(request.title));
    setWindowModality(Qt::ApplicationModal);

    layout_ = new QFormLayout;
    for (const platform::FormField& field : request.fields) {
        AddField(field);
    }

    outcome_ = new QLabel(this);
    outcome_->setObjectName(QStringLiteral("Outcome"));
    // Host names and providers' replies appear here: never read as markup.
    outcome_->setTextFormat(Qt::PlainText);
    outcome_->setWordWrap(true);
    outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outcome_->setAccessibleName(QStringLiteral("Outcome"));
    outcome_->hide();

    AddButtons(request);

    auto* column = new QVBoxLayout(this);
    column->addLayout(layout_);
    column->addWidget(outcome_);
    column->addWidget(buttonBox_);

    // Once the rows are in the layout, which alone can hide a row whole.
    for (const platform::FormField& field : request.fields) {
        if (!field.visible) {
            SetVisible(field.id, false);
        }
    }
}

void QtFormDialog::AddField(const platform::FormField& field) {
    Field shown;
    shown.kind = field.kind;
    shown.maxLength = field.maxLength;
    shown.widget = MakeWidget(field);
    shown.widget->setObjectName(FromUtf8(field.id));
    DescribeControl(*shown.widget, field.hint);
    const QString label = FromUtf8(field.label);
    NameControl(*shown.widget, label);
    if (field.kind == FieldKind::Check) {
        static_cast<QCheckBox*>(shown.widget)->setText(label);
        layout_->addRow(shown.widget);
    } else {
        shown.label = new QLabel(label, this);
        shown.label->setObjectName(FromUtf8(field.id) + QStringLiteral("Label"));
        shown.label->setTextFormat(Qt::PlainText);
        shown.label->setBuddy(shown.widget);
        layout_->addRow(shown.label, shown.widget);
    }
    order_.push_back(field.id);
    Field& kept = fields_[field.id] = shown;
    ShowText(kept, FromUtf8(field.text));
}

QWidget* QtFormDialog::MakeWidget(const platform::FormField& field) {
    const std::string id = field.id;
    switch (field.kind) {
    case FieldKind::Choice: {
        auto* box = new QComboBox(this);
        for (const std::string& choice : field.choices) {
            box->addItem(FromUtf8(choice));
        }
        connect(box, &QComboBox::activated, this, [this, id] { UserChanged(id); });
        return box;
    }
    case FieldKind::Number: {
        auto* box = new QSpinBox(this);
        box->setRange(field.minimum, field.maximum);
        connect(box, &QSpinBox::valueChanged, this, [this, id] { UserChanged(id); });
        return box;
    }
    case FieldKind::Check: {
        auto* box = new QCheckBox(this);
        // Clicked comes from the user alone (pointer or space bar), never from setChecked.
        connect(box, &QCheckBox::clicked, this, [this, id] { UserChanged(id); });
        return box;
    }
    case FieldKind::Note: {
        auto* line = new QLineEdit(this);
        // Read and selected, and reached by Tab, as a file's path should be.
        line->setReadOnly(true);
        line->setFocusPolicy(Qt::StrongFocus);
        return line;
    }
    case FieldKind::Text:
    case FieldKind::Secret:
        break;
    }
    auto* line = new QLineEdit(this);
    if (field.maxLength > 0) {
        line->setMaxLength(field.maxLength);
    }
    line->setEchoMode(field.kind == FieldKind::Secret ? QLineEdit::Password : QLineEdit::Normal);
    line->setMinimumWidth(240);
    connect(line, &QLineEdit::textEdited, this, [this, id] { UserChanged(id); });
    return line;
}

void QtFormDialog::AddButtons(const platform::FormRequest& request) {
    buttonBox_ = new QDialogButtonBox(this);
    for (const platform::FormButton& button : request.buttons) {
        const QString caption = FromUtf8(button.caption);
        // The reset role stands left of OK and Cancel in every desktop's button order; the
        // action role would fall between them in some.
        QPushButton* pushButton = buttonBox_->addButton(caption, QDialogButtonBox::ResetRole);
        pushButton->setObjectName(FromUtf8(button.id));
        NameControl(*pushButton, caption);
        const std::string id = button.id;
        connect(pushButton, &QPushButton::clicked, this, [this, id] { UserPressed(id); });
        buttons_[button.id] = pushButton;
    }
    QPushButton* ok = buttonBox_->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttonBox_->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("OK"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    NameControl(*ok, ok->text());
    NameControl(*cancel, cancel->text());
    ok->setDefault(true);
    buttons_["ok"] = ok;
    connect(buttonBox_, &QDialogButtonBox::accepted, this, [this] { UserAccepts(); });
    connect(buttonBox_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Tab goes down the fields in the request's order, then along the buttons as they stand.
void QtFormDialog::SetTabOrder() {
    std::vector<QWidget*> chain;
    for (const std::string& id : order_) {
        chain.push_back(fields_.at(id).widget);
    }
    std::vector<QPushButton*> laidOut;
    for (QPushButton* button : buttonBox_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        laidOut.push_back(button);
    }
    std::sort(laidOut.begin(), laidOut.end(), [this](QPushButton* a, QPushButton* b) {
        return buttonBox_->layout()->indexOf(a) < buttonBox_->layout()->indexOf(b);
    });
    chain.insert(chain.end(), laidOut.begin(), laidOut.end());
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

// The button box orders its buttons' focus when it lays them out, as it shows, and hands its own
// place in the chain, after the last button, on to its first one, so that Tab from the last
// button would go round the buttons alone: the dialog's order is set after that, and the box's
// hand-on undone.
void QtFormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    buttonBox_->setFocusProxy(nullptr);
    SetTabOrder();
    if (!order_.empty()) {
        fields_.at(order_.front()).widget->setFocus();
    }
}

platform::FormResult QtFormDialog::Run() {
    // Before the dialog shows, so that it opens with the fields its first texts call for; an error
    // here leaves before anything showed.
    if (handlers_.onOpen) {
        handlers_.onOpen(*this);
    }
    exec();
    if (error_) {
        std::rethrow_exception(error_);
    }
    return result() == QDialog::Accepted ? platform::FormResult::Accepted : platform::FormResult::Cancelled;
}

template <typename Call> void QtFormDialog::Guarded(Call&& call) {
    if (error_) {
        return;
    }
    try {
        call();
    } catch (...) {
        error_ = std::current_exception();
        reject();
    }
}

void QtFormDialog::UserChanged(const std::string& id) {
    if (settingByHandlers_ > 0 || !handlers_.onChange) {
        return;
    }
    Guarded([&] { handlers_.onChange(*this, id); });
}

void QtFormDialog::UserPressed(const std::string& id) {
    if (handlers_.onButton) {
        Guarded([&] { handlers_.onButton(*this, id); });
    }
}

void QtFormDialog::UserAccepts() {
    Guarded([&] {
        const std::string answer = handlers_.onAccept ? handlers_.onAccept(*this) : std::string();
        if (answer.empty()) {
            accept();
        } else {
            SetOutcome(answer);
        }
    });
}

const QtFormDialog::Field* QtFormDialog::Find(const std::string& id) const {
    const auto field = fields_.find(id);
    return field == fields_.end() ? nullptr : &field->second;
}

QtFormDialog::Field* QtFormDialog::Find(const std::string& id) {
    const auto field = fields_.find(id);
    return field == fields_.end() ? nullptr : &field->second;
}

std::string QtFormDialog::Text(const std::string& id) const {
    const Field* field = Find(id);
    if (!field) {
        return {};
    }
    switch (field->kind) {
    case FieldKind::Choice: {
        auto* box = static_cast<QComboBox*>(field->widget);
        return box->currentIndex() < 0 ? std::string() : ToUtf8(box->currentText());
    }
    case FieldKind::Number:
        return std::to_string(static_cast<QSpinBox*>(field->widget)->value());
    case FieldKind::Check:
        return static_cast<QCheckBox*>(field->widget)->isChecked() ? "1" : "0";
    case FieldKind::Text:
    case FieldKind::Secret:
    case FieldKind::Note:
        break;
    }
    return ToUtf8(static_cast<QLineEdit*>(field->widget)->text());
}

void QtFormDialog::ShowText(Field& field, const QString& text) {
    ++settingByHandlers_;
    switch (field.kind) {
    case FieldKind::Choice: {
        auto* box = static_cast<QComboBox*>(field.widget);
        box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        break;
    }
    case FieldKind::Number: {
        bool isNumber = false;
        const int value = text.toInt(&isNumber);
        if (isNumber) {
            static_cast<QSpinBox*>(field.widget)->setValue(value);
        }
        break;
    }
    case FieldKind::Check:
        static_cast<QCheckBox*>(field.widget)->setChecked(text == QStringLiteral("1"));
        break;
    case FieldKind::Text:
    case FieldKind::Secret:
        static_cast<QLineEdit*>(field.widget)->setText(field.maxLength > 0 ? text.left(field.maxLength) : text);
        break;
    case FieldKind::Note:
        static_cast<QLineEdit*>(field.widget)->setText(text);
        static_cast<QLineEdit*>(field.widget)->setCursorPosition(0);
        break;
    }
    --settingByHandlers_;
}

void QtFormDialog::SetText(const std::string& id, const std::string& text) {
    if (Field* field = Find(id)) {
        ShowText(*field, FromUtf8(text));
    }
}

void QtFormDialog::SetChoices(const std::string& id, const std::vector<std::string>& choices) {
    Field* field = Find(id);
    if (!field || field->kind != FieldKind::Choice) {
        return;
    }
    const QString kept = FromUtf8(Text(id));
    auto* box = static_cast<QComboBox*>(field->widget);
    ++settingByHandlers_;
    box->clear();
    for (const std::string& choice : choices) {
        box->addItem(FromUtf8(choice));
    }
    --settingByHandlers_;
    ShowText(*field, kept);
}

void QtFormDialog::SetLabel(const std::string& id, const std::string& label) {
    Field* field = Find(id);
    if (!field) {
        return;
    }
    const QString text = FromUtf8(label);
    if (field->label) {
        field->label->setText(text);
    } else {
        static_cast<QCheckBox*>(field->widget)->setText(text);
    }
    NameControl(*field->widget, text);
}

void QtFormDialog::SetHint(const std::string& id, const std::string& hint) {
    if (Field* field = Find(id)) {
        DescribeControl(*field->widget, hint);
    }
}

void QtFormDialog::SetVisible(const std::string& id, bool visible) {
    if (Field* field = Find(id)) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0)
        // The row goes whole, so that no gap is left where it stood.
        layout_->setRowVisible(field->widget, visible);
#else
        field->widget->setVisible(visible);
        if (field->label) {
            field->label->setVisible(visible);
        }
#endif
    }
}

void QtFormDialog::SetEnabled(const std::string& id, bool enabled) {
    if (Field* field = Find(id)) {
        field->widget->setEnabled(enabled);
        if (field->label) {
            field->label->setEnabled(enabled);
        }
    } else if (const auto button = buttons_.find(id); button != buttons_.end()) {
        button->second->setEnabled(enabled);
    }
}

void QtFormDialog::SetMasked(const std::string& id, bool masked) {
    Field* field = Find(id);
    if (field && (field->kind == FieldKind::Secret || field->kind == FieldKind::Text)) {
        static_cast<QLineEdit*>(field->widget)->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    }
}

void QtFormDialog::SetOutcome(const std::string& text) {
    const QString shown = FromUtf8(text);
    outcome_->setText(shown);
    outcome_->setVisible(!shown.isEmpty());
    // The line keeps its name ("Outcome"), by which screen readers and tests find it, and gives
    // its text as its description: Qt tells them of each description set, the same words of a
    // second test too, so that the user hears that it has ended.
    outcome_->setAccessibleDescription(shown);
}

void QtFormDialog::Focus(const std::string& id) {
    if (Field* field = Find(id)) {
        field->widget->setFocus();
    }
}

} // namespace quorvik::qt
