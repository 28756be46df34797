#include "platform/win32/Win32MainThread.h"

#include <utility>

namespace quorvik::win32 {

namespace {
constexpr UINT kWork = WM_APP + 0x71;
} // namespace

Win32MainThread::Win32MainThread(const platform::ExceptionGuard& guard, const Win32WindowMaker& maker) : guard_(guard) {
    window_ = CreateHiddenWindow(*this, maker);
}

Win32MainThread::~Win32MainThread() {
    if (window_) {
        DestroyWindow(window_);
    }
}

void Win32MainThread::Post(std::function<void()> work) {
    const std::lock_guard lock(mutex_);
    if (!window_) {
        return;
    }
    queue_.push_back(std::move(work));
    // The message runs all that has come by then; one that finds nothing left does nothing.
    PostMessageA(window_, kWork, 0, 0);
}

LRESULT Win32MainThread::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (window != window_ || message != kWork) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    std::deque<std::function<void()>> work;
    {
        const std::lock_guard lock(mutex_);
        work.swap(queue_);
    }
    for (const std::function<void()>& each : work) {
        guard_.Run(each);
    }
    return 0;
}

} // namespace quorvik::win32
