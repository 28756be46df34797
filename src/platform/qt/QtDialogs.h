#pragma once

#include "platform/Dialogs.h"

class QWidget;

namespace quorvik::qt {

// Modal boxes over the whole application. Each runs its own event loop, so timers and other
// events go on while it is open.
class QtDialogs : public platform::IDialogs {
public:
    // The boxes stand over `parent` (the main window) when it is shown; it may be null.
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}

    platform::Answer Question(const std::string& text, const std::string& title) override;
    std::string Prompt(const platform::PromptRequest& request) override;
    void Information(const std::string& text, const std::string& title) override;
    void Warning(const std::string& text, const std::string& title) override;
    platform::FormResult Form(const platform::FormRequest& request, const platform::FormHandlers& handlers) override;

private:
    QWidget* parent_;
};

} // namespace quorvik::qt
