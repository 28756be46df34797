#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Widgets.h"
#include "platform/win32/Win32CommandTarget.h"

namespace quorvik::win32 {

// A push button whose click runs the handler through the guard.
class Win32Button : public platform::IButton, public Win32CommandTarget {
public:
    Win32Button(HWND button, const platform::ExceptionGuard& guard);

    void SetOnClick(std::function<void()> handler) override { onClick_ = std::move(handler); }
    void OnCommand(WORD notification) noexcept override;

private:
    const platform::ExceptionGuard& guard_;
    std::function<void()> onClick_;
};

} // namespace quorvik::win32
