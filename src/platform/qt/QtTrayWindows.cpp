#include "platform/qt/QtTrayWindows.h"

namespace quorvik::qt {

platform::WindowHandle QtTrayWindows::OpenMessageWindow(platform::MessageHandler handler) {
    const platform::WindowHandle handle = nextHandle_++;
    handlers_[handle] = std::make_shared<platform::MessageHandler>(std::move(handler));
    return handle;
}

void QtTrayWindows::CloseMessageWindow(platform::WindowHandle window) {
    handlers_.erase(window);
}

std::int32_t QtTrayWindows::DefaultAnswer(platform::WindowHandle, const platform::WindowMessage&) {
    return 0;
}

bool QtTrayWindows::IsEnabled(platform::WindowHandle window) {
    return handlers_.contains(window);
}

bool QtTrayWindows::BringToForeground(platform::WindowHandle window) {
    return handlers_.contains(window);
}

std::int32_t QtTrayWindows::Deliver(platform::WindowHandle window, platform::WindowMessage message) {
    const auto found = handlers_.find(window);
    if (found == handlers_.end() || !*found->second) {
        return 0;
    }
    const std::shared_ptr<platform::MessageHandler> handler = found->second;
    (*handler)(message);
    return message.result;
}

} // namespace quorvik::qt
