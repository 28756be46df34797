#pragma once

#include "platform/FormDialog.h"

#include <QDialog>

#include <exception>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quorvik::qt {

// A dialog of labelled fields in a form layout, with the request's own buttons left of OK and
// Cancel and an outcome line below the fields. Each field's label is its buddy, so that "&"
// mnemonics reach it, and names it for screen readers. The handlers run inside the dialog's event
// loop; an error in one closes the dialog and leaves Run() once that loop has ended, so that it
// never unwinds through Qt.
class QtFormDialog : public QDialog, public platform::IForm {
    Q_OBJECT
public:
    QtFormDialog(const platform::FormRequest& request, const platform::FormHandlers& handlers, QWidget* parent);

    // Shows the dialog until it closes; rethrows what a handler threw.
    platform::FormResult Run();

    std::string Text(const std::string& id) const override;
    void SetText(const std::string& id, const std::string& text) override;
    void SetChoices(const std::string& id, const std::vector<std::string>& choices) override;
    void SetLabel(const std::string& id, const std::string& label) override;
    void SetHint(const std::string& id, const std::string& hint) override;
    void SetVisible(const std::string& id, bool visible) override;
    void SetEnabled(const std::string& id, bool enabled) override;
    void SetMasked(const std::string& id, bool masked) override;
    void SetOutcome(const std::string& text) override;
    void Focus(const std::string& id) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Field {
        platform::FieldKind kind = platform::FieldKind::Text;
        int maxLength = 0;
        QLabel* label = nullptr; // none for a check box, whose caption is its label
        QWidget* widget = nullptr;
    };

    void AddField(const platform::FormField& field);
    QWidget* MakeWidget(const platform::FormField& field);
    void AddButtons(const platform::FormRequest& request);
    void SetTabOrder();
    void ShowText(Field& field, const QString& text);
    const Field* Find(const std::string& id) const;
    Field* Find(const std::string& id);

    void UserChanged(const std::string& id);
    void UserPressed(const std::string& id);
    void UserAccepts();
    // Runs a handler unless an earlier one failed; keeps its error and closes the dialog.
    template <typename Call> void Guarded(Call&& call);

    platform::FormHandlers handlers_;
    std::map<std::string, Field> fields_;
    std::vector<std::string> order_;
    std::map<std::string, QPushButton*> buttons_; // the request's, and "ok"
    QFormLayout* layout_ = nullptr;
    QDialogButtonBox* buttonBox_ = nullptr;
    QLabel* outcome_ = nullptr;
    // While the handlers change fields themselves, no change counts as the user's.
    int settingByHandlers_ = 0;
    std::exception_ptr error_;
};

} // namespace quorvik::qt
