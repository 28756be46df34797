#include "platform/qt/QtTrayWindows.h"

namespace quorvik::qt {

platform::WindowHandle QtTrayWindows::AllocateHWnd(platform::WindowProcedure procedure) {
    const platform::WindowHandle handle = nextHandle_++;
    procedures_[handle] = std::make_shared<platform::WindowProcedure>(std::move(procedure));
    return handle;
}

void QtTrayWindows::DeallocateHWnd(platform::WindowHandle window) {
    procedures_.erase(window);
}

std::int32_t QtTrayWindows::DefWindowProc(platform::WindowHandle, std::uint32_t, std::uint32_t, std::int32_t) {
    return 0;
}

bool QtTrayWindows::IsWindowEnabled(platform::WindowHandle window) {
    return procedures_.contains(window);
}

bool QtTrayWindows::SetForegroundWindow(platform::WindowHandle window) {
    return procedures_.contains(window);
}

std::int32_t QtTrayWindows::SendMessage(platform::WindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                                        std::int32_t lParam) {
    const auto found = procedures_.find(window);
    if (found == procedures_.end() || !*found->second) {
        return 0;
    }
    const std::shared_ptr<platform::WindowProcedure> procedure = found->second;
    platform::TMessage message{msg, wParam, lParam, 0};
    (*procedure)(message);
    return message.Result;
}

} // namespace quorvik::qt
