// One sample form through the Qt dialogs, for the tests that drive it over the accessibility bus
// as a screen reader's user would. When the dialog has closed it prints the result
// ("result=Accepted") and, after OK, each field's text as OK found it ("id=text", in the form's
// order).
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

using quorvik::platform::FieldKind;
using quorvik::platform::FormHandlers;
using quorvik::platform::FormRequest;
using quorvik::platform::FormResult;
using quorvik::platform::IForm;

FormRequest SampleForm() {
    FormRequest request;
    request.title = "Sample Form";
    request.fields = {
        {"provider",
         FieldKind::Choice,
         "&Provider:",
         "Built-in",
         {"Built-in", "dyndns2 server", "Custom URL"},
         0,
         0,
         255,
         "Who keeps the host's record"},
        {"server", FieldKind::Text, "&Server:", "", {}, 0, 0, 255, "The provider's update server"},
        {"login", FieldKind::Text, "&Login:", "", {}, 0, 0, 255, "The account's name"},
        {"secret", FieldKind::Secret, "Pass&word:", "", {}, 0, 0, 255, "Typed, then masked"},
        {"show", FieldKind::Check, "S&how password", "0", {}, 0, 0, 255, "Shows the password as typed"},
        {"refresh", FieldKind::Number, "&Refresh (days):", "28", {}, 0, 365, 255, "Days between updates"},
        {"file",
         FieldKind::Note,
         "Settings &file:",
         "/tmp/quorvik-demo/quorvik.ini",
         {},
         0,
         0,
         255,
         "Where the keys are kept"},
    };
    request.buttons = {{"test", "&Test"}};
    return request;
}

const char* ResultName(FormResult result) {
    switch (result) {
    case FormResult::Accepted:
        return "Accepted";
    case FormResult::Cancelled:
        return "Cancelled";
    case FormResult::Failed:
        break;
    }
    return "Failed";
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("form-dialog-demo"));
    quorvik::qt::QtDialogs dialogs(nullptr);
    const FormRequest request = SampleForm();

    FormHandlers handlers;
    handlers.onChange = [](IForm& form, const std::string& id) {
        if (id == "provider") {
            form.SetVisible("server", form.Text("provider") == "dyndns2 server");
        } else if (id == "show") {
            form.SetMasked("secret", form.Text("show") != "1");
        }
    };
    // The outcome comes a moment later, as a real test's does, while the dialog stays usable; a
    // second test tells the same words again.
    handlers.onButton = [](IForm& form, const std::string&) {
        // Bound to the dialog, so that a dialog closed before then is not written to.
        QTimer::singleShot(300, QApplication::activeModalWidget(),
                           [&form] { form.SetOutcome("Test passed for " + form.Text("login") + "."); });
    };
    int accepts = 0;
    std::string accepted;
    handlers.onAccept = [&](IForm& form) -> std::string {
        if (++accepts == 1) {
            return "Not saved yet: press OK once more.";
        }
        for (const auto& field : request.fields) {
            accepted += field.id + "=" + form.Text(field.id) + "\n";
        }
        return "";
    };

    const FormResult result = dialogs.Form(request, handlers);
    std::printf("result=%s\n%s", ResultName(result), accepted.c_str());
    return 0;
}
