#include "platform/win32/Win32Button.h"

namespace quorvik::win32 {

Win32Button::Win32Button(HWND button, const platform::ExceptionGuard& guard) : guard_(guard) {
    BindCommandTarget(button, *this);
}

void Win32Button::OnCommand(WORD notification) noexcept {
    if (notification == BN_CLICKED) {
        // A copy, so that a handler that replaces itself runs to its end.
        const std::function<void()> handler = onClick_;
        guard_.Run(handler);
    }
}

} // namespace quorvik::win32
