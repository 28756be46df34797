#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quorvik::platform {

// A dialog of labelled fields, one below the other, with OK and Cancel and buttons of the
// dialog's own ("Test", "Open Folder"), and a line below the fields where outcomes are told. The
// logic says what it holds and answers its events; each user-interface layer lays it out with
// its own system's controls, so both builds show one dialog from one description.
enum class FieldKind {
    Choice, // a drop-down list of fixed items; its text is the chosen item's
    Text,   // one line of text
    Secret, // one line of text, masked until SetMasked(id, false)
    Number, // whole numbers from `minimum` to `maximum`; its text is the number's digits
    Check,  // a check box, with the label as its caption; its text is "1" or "0"
    Note,   // text to read and select, not to change (a file's path)
};

struct FormField {
    // The logic's name for the field, never shown.
    std::string id;
    FieldKind kind = FieldKind::Text;
    // What the field is called on screen and by screen readers. An "&" before a letter makes
    // Alt with that letter go to the field; "&&" is an ampersand.
    std::string label;
    std::string text;
    std::vector<std::string> choices; // Choice
    int minimum = 0;                  // Number
    int maximum = 0;                  // Number
    int maxLength = 255;              // Text, Secret
    // Shown when the pointer rests on the field, and given to screen readers as its description.
    std::string hint;
};

struct FormButton {
    std::string id;
    std::string caption; // with "&" as a label's
};

struct FormRequest {
    std::string title;
    std::vector<FormField> fields;   // in this order on screen and for Tab
    std::vector<FormButton> buttons; // left of OK and Cancel, in this order
};

// The open dialog, as its handlers see it. A field or button id that the request did not name is
// ignored.
class IForm {
public:
    virtual ~IForm() = default;
    virtual std::string Text(const std::string& id) const = 0;
    // Choice: selects the item with this text, or none.
    virtual void SetText(const std::string& id, const std::string& text) = 0;
    virtual void SetChoices(const std::string& id, const std::vector<std::string>& choices) = 0;
    virtual void SetLabel(const std::string& id, const std::string& label) = 0;
    virtual void SetHint(const std::string& id, const std::string& hint) = 0;
    // A hidden field takes no room and no focus; its label hides with it.
    virtual void SetVisible(const std::string& id, bool visible) = 0;
    // For fields and buttons alike; "ok" is the OK button.
    virtual void SetEnabled(const std::string& id, bool enabled) = 0;
    virtual void SetMasked(const std::string& id, bool masked) = 0;
    // The line below the fields; screen readers are told of each new text. Line breaks are "\n".
    virtual void SetOutcome(const std::string& text) = 0;
    virtual void Focus(const std::string& id) = 0;
};

struct FormHandlers {
    // After the user changed a field (typed, picked, ticked); never for the handlers' own changes.
    std::function<void(IForm& form, const std::string& fieldId)> onChange;
    // After a button of the dialog's own was pressed.
    std::function<void(IForm& form, const std::string& buttonId)> onButton;
    // On OK: an empty answer closes the dialog as accepted; any other is shown as the outcome and
    // the dialog stays open.
    std::function<std::string(IForm& form)> onAccept;
    // Once, after the fields are made and before the dialog shows, for the state that the fields'
    // first texts call for (which fields show, which buttons can be pressed); its changes are the
    // handlers' own, as above.
    std::function<void(IForm& form)> onOpen;
};

enum class FormResult {
    Accepted,
    Cancelled, // Cancel, Escape or the window closed
    Failed,    // the dialog could not come up
};

} // namespace quorvik::platform
