#pragma once

#include "platform/TrayPlatform.h"

#include <map>
#include <memory>

namespace quorvik::qt {

// Hidden message windows on a platform that has none: a registry from handles to message
// handlers, through which the tray icons' callbacks reach their component.
class QtTrayWindows : public platform::ITrayWindows {
public:
    platform::WindowHandle OpenMessageWindow(platform::MessageHandler handler) override;
    void CloseMessageWindow(platform::WindowHandle window) override;
    // Nothing here has a default meaning for a message: the answer is 0.
    std::int32_t DefaultAnswer(platform::WindowHandle window, const platform::WindowMessage& message) override;
    bool IsEnabled(platform::WindowHandle window) override;
    // A message window has nothing to raise; the call only tells whether the window exists.
    bool BringToForeground(platform::WindowHandle window) override;

    // Delivers a message to the window's handler and gives its result; a window that is gone
    // gets nothing and the result is 0.
    std::int32_t Deliver(platform::WindowHandle window, platform::WindowMessage message);

private:
    // Shared so that a handler that closes its own window while it runs stays alive until it returns.
    std::map<platform::WindowHandle, std::shared_ptr<platform::MessageHandler>> handlers_;
    platform::WindowHandle nextHandle_ = 1;
};

} // namespace quorvik::qt
