#include "platform/win32/Win32CommandTarget.h"

namespace quorvik::win32 {

namespace {
constexpr const char* kCommandTargetProperty = "QuorvikCommandTarget";
} // namespace

void BindCommandTarget(HWND control, CommandTarget& target) {
    SetPropA(control, kCommandTargetProperty, &target);
}

bool RouteCommand(WPARAM wParam, LPARAM lParam) {
    const auto control = reinterpret_cast<HWND>(lParam);
    if (!control) {
        return false;
    }
    auto* target = static_cast<CommandTarget*>(GetPropA(control, kCommandTargetProperty));
    if (!target) {
        return false;
    }
    target->OnCommand(HIWORD(wParam));
    return true;
}

} // namespace quorvik::win32
