#include "platform/qt/QtDialogs.h"

#include "platform/qt/QtFormDialog.h"
#include "platform/qt/QtPromptDialog.h"
#include "platform/qt/QtUtf8.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quorvik::qt {

namespace {

// The message texts break their lines with single carriage returns.
QString MessageText(const std::string& text) {
    QString result = FromUtf8(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

// Widgets can only come up under a widget application object.
bool CanShowBoxes() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Over the main window while it is shown; otherwise (at start, or while it sits in the
// notification area) in the middle of the screen, since a hidden parent would pull the box into
// the screen's corner.
QWidget* OwnerOf(QWidget* mainWindow) {
    return mainWindow && mainWindow->isVisible() ? mainWindow : nullptr;
}

// Host names appear in these texts, so they are never read as markup.
void PrepareBox(QMessageBox& box, const std::string& text, const std::string& title) {
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(FromUtf8(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageText(text));
}

void ShowNotice(QWidget* parent, QMessageBox::Icon icon, const std::string& text, const std::string& title) {
    if (!CanShowBoxes()) {
        return;
    }
    QMessageBox box(OwnerOf(parent));
    PrepareBox(box, text, title);
    box.setIcon(icon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace

platform::Answer QtDialogs::Question(const std::string& text, const std::string& title) {
    if (!CanShowBoxes()) {
        return platform::Answer::Failed;
    }
    QMessageBox box(OwnerOf(parent_));
    PrepareBox(box, text, title);
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    box.setDefaultButton(yes);
    // Closing the box or Escape answers neither: a hidden button takes them, since the box would
    // otherwise give them to No (or, with no button for them, refuse to close).
    QPushButton* dismiss = box.addButton(QString(), QMessageBox::RejectRole);
    dismiss->hide();
    box.setEscapeButton(dismiss);
    box.exec();
    if (box.clickedButton() == yes) {
        return platform::Answer::Yes;
    }
    return box.clickedButton() == no ? platform::Answer::No : platform::Answer::Dismissed;
}

std::string QtDialogs::Prompt(const platform::PromptRequest& request) {
    if (!CanShowBoxes()) {
        return request.prefilled;
    }
    QtPromptDialog dialog(request, OwnerOf(parent_));
    dialog.exec();
    if (dialog.result() != QDialog::Accepted) {
        // Byte for byte what the caller gave, whatever its encoding.
        return request.prefilled;
    }
    return ToUtf8(dialog.Answer());
}

void QtDialogs::Information(const std::string& text, const std::string& title) {
    ShowNotice(parent_, QMessageBox::Information, text, title);
}

void QtDialogs::Warning(const std::string& text, const std::string& title) {
    ShowNotice(parent_, QMessageBox::Warning, text, title);
}

platform::FormResult QtDialogs::Form(const platform::FormRequest& request, const platform::FormHandlers& handlers) {
    if (!CanShowBoxes()) {
        return platform::FormResult::Failed;
    }
    QtFormDialog dialog(request, handlers, OwnerOf(parent_));
    return dialog.Run();
}

} // namespace quorvik::qt
