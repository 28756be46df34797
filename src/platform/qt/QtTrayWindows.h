#pragma once

#include "platform/TrayPlatform.h"

#include <map>
#include <memory>

namespace quorvik::qt {

// Hidden message windows on a platform that has none: a registry from handles to window
// procedures, through which the tray icons' callbacks reach their component.
class QtTrayWindows : public platform::ITrayWindows {
public:
    platform::WindowHandle AllocateHWnd(platform::WindowProcedure procedure) override;
    void DeallocateHWnd(platform::WindowHandle window) override;
    // Nothing here has a default meaning for these messages.
    std::int32_t DefWindowProc(platform::WindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                               std::int32_t lParam) override;
    bool IsWindowEnabled(platform::WindowHandle window) override;
    // A message window has nothing to raise; the call only tells whether the window exists.
    bool SetForegroundWindow(platform::WindowHandle window) override;

    // Delivers a message to the window's procedure and gives its result; a window that is gone
    // gets nothing and the result is 0.
    std::int32_t SendMessage(platform::WindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                             std::int32_t lParam);

private:
    // Shared so that a procedure that frees its own window while it runs stays alive until it returns.
    std::map<platform::WindowHandle, std::shared_ptr<platform::WindowProcedure>> procedures_;
    platform::WindowHandle nextHandle_ = 1;
};

} // namespace quorvik::qt
