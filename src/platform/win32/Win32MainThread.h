#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/MainThread.h"
#include "platform/win32/Win32Window.h"

#include <deque>
#include <functional>
#include <mutex>

namespace quorvik::win32 {

// Brings work from any thread to the user-interface thread as a message to a hidden window of its
// own, where it runs through the exception guard. Without its window (the system could not make
// it) work posted is dropped.
class Win32MainThread : public platform::IMainThread, public Win32MessageTarget {
public:
    explicit Win32MainThread(const platform::ExceptionGuard& guard,
                             const Win32WindowMaker& maker = SystemWindowMaker());
    ~Win32MainThread();
    Win32MainThread(const Win32MainThread&) = delete;
    Win32MainThread& operator=(const Win32MainThread&) = delete;

    void Post(std::function<void()> work) override;
    // Whether it has its window, and so brings work over at all.
    bool Usable() const { return window_ != nullptr; }

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

private:
    const platform::ExceptionGuard& guard_;
    HWND window_ = nullptr;
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

} // namespace quorvik::win32
