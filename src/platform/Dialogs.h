#pragma once

#include "platform/FormDialog.h"

#include <string>

namespace quorvik::platform {

enum class Answer {
    Yes,
    No,
    Dismissed, // closed or escaped without an answer
    Failed,    // the box could not come up
};

struct PromptRequest {
    std::string title;
    std::string prompt;
    std::string prefilled;
    bool masked = false;
    int maxLength = 255;
};

// Modal boxes. Each runs a nested event loop: timers and other events go on while it is open.
class IDialogs {
public:
    virtual ~IDialogs() = default;
    // Question-mark icon, buttons Yes and No. Line breaks in the text are "\r".
    virtual Answer Question(const std::string& text, const std::string& title) = 0;
    // Returns the field's text on OK and the pre-filled text on Cancel, Escape or close.
    virtual std::string Prompt(const PromptRequest& request) = 0;
    virtual void Information(const std::string& text, const std::string& title) = 0;
    virtual void Warning(const std::string& text, const std::string& title) = 0;
    // A dialog of fields (FormDialog.h). Its handlers run inside its event loop; it returns once
    // the dialog has closed.
    virtual FormResult Form(const FormRequest& request, const FormHandlers& handlers) = 0;
};

} // namespace quorvik::platform
