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

} // namespace quorvik::win32
