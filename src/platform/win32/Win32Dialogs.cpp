#include "platform/win32/Win32Dialogs.h"

#include "platform/win32/Win32FormDialog.h"
#include "platform/win32/Win32PromptDialog.h"

namespace quorvik::win32 {

HWND Win32Dialogs::Owner() const {
    return mainWindow_ && IsWindowVisible(mainWindow_) ? mainWindow_ : nullptr;
}

int Win32Dialogs::Box(const std::string& text, const std::string& title, UINT kind) const {
    HWND owner = Owner();
    // Without a shown owner the box still keeps the application's other windows disabled while
    // it is open, and comes to the front even at start, before any window of ours was active.
    const UINT modality = owner ? MB_APPLMODAL : MB_TASKMODAL;
    return MessageBoxA(owner, text.c_str(), title.c_str(), kind | modality | MB_SETFOREGROUND);
}

platform::Answer Win32Dialogs::Question(const std::string& text, const std::string& title) {
    switch (Box(text, title, MB_YESNO | MB_ICONQUESTION)) {
    case IDYES:
        return platform::Answer::Yes;
    case IDNO:
        return platform::Answer::No;
    default:
        // Zero: the box could not come up.
        return platform::Answer::Failed;
    }
}

std::string Win32Dialogs::Prompt(const platform::PromptRequest& request) {
    return RunPromptDialog(Owner(), request, guard_);
}

void Win32Dialogs::Information(const std::string& text, const std::string& title) {
    Box(text, title, MB_OK | MB_ICONINFORMATION);
}

void Win32Dialogs::Warning(const std::string& text, const std::string& title) {
    Box(text, title, MB_OK | MB_ICONWARNING);
}

platform::FormResult Win32Dialogs::Form(const platform::FormRequest& request, const platform::FormHandlers& handlers) {
    Win32FormDialog dialog(request, handlers, guard_);
    return dialog.Run(Owner());
}

} // namespace quorvik::win32
