#include "platform/win32/Win32TrayForm.h"

namespace quorvik::win32 {

void Win32TrayForm::CancelMode() {
    if (window_) {
        SendMessageA(window_, WM_CANCELMODE, 0, 0);
    }
}

} // namespace quorvik::win32
