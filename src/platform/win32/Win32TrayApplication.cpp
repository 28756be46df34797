#include "platform/win32/Win32TrayApplication.h"

namespace quorvik::win32 {

platform::ITrayForm* Win32TrayApplication::ActiveForm() {
    // The thread's active window, which is always one of the program's own.
    activeForm_.Bind(GetActiveWindow());
    return activeForm_.Window() ? &activeForm_ : nullptr;
}

platform::ITrayForm* Win32TrayApplication::MainForm() {
    return mainForm_.Window() ? &mainForm_ : nullptr;
}

void Win32TrayApplication::HandleException(platform::TObject* sender, std::exception_ptr error) {
    (void)sender;
    application_.HandleException(std::move(error));
}

} // namespace quorvik::win32
