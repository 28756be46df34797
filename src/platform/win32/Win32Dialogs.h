#pragma once

#include "platform/Dialogs.h"
#include "platform/ExceptionGuard.h"

#include <windows.h>

namespace quorvik::win32 {

// The question boxes (MessageBoxA), the text prompt and the dialog of fields, each modal to the
// application and each running its own message loop, in which the timers go on ticking.
class Win32Dialogs : public platform::IDialogs {
public:
    // `mainWindow` is the boxes' owner while it is shown; null, or hidden, puts them on their own.
    Win32Dialogs(HWND mainWindow, const platform::ExceptionGuard& guard) : mainWindow_(mainWindow), guard_(guard) {}

    platform::Answer Question(const std::string& text, const std::string& title) override;
    std::string Prompt(const platform::PromptRequest& request) override;
    void Information(const std::string& text, const std::string& title) override;
    void Warning(const std::string& text, const std::string& title) override;
    platform::FormResult Form(const platform::FormRequest& request, const platform::FormHandlers& handlers) override;

private:
    int Box(const std::string& text, const std::string& title, UINT kind) const;
    HWND Owner() const;

    HWND mainWindow_;
    const platform::ExceptionGuard& guard_;
};

} // namespace quorvik::win32
