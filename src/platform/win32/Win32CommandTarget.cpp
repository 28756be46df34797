#include "platform/win32/Win32CommandTarget.h"

namespace quorvik::win32 {

namespace {
constexpr const char* kCommandTargetProperty = "QuorvikCommandTarget";
} // namespace

void BindCommandTarget(HWND control, Win32CommandTarget& target) {
    SetPropA(control, kCommandTargetProperty, &target);
}

namespace {
Win32CommandTarget* TargetOf(HWND control) {
    return control ? static_cast<Win32CommandTarget*>(GetPropA(control, kCommandTargetProperty)) : nullptr;
}
} // namespace

bool RouteCommand(WPARAM wParam, LPARAM lParam) {
    Win32CommandTarget* target = TargetOf(reinterpret_cast<HWND>(lParam));
    if (!target) {
        return false;
    }
    target->OnCommand(HIWORD(wParam));
    return true;
}

bool RouteContextMenu(WPARAM wParam, LPARAM lParam) {
    Win32CommandTarget* target = TargetOf(reinterpret_cast<HWND>(wParam));
    const POINT screen{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return target && target->OnContextMenu(screen);
}

bool RouteDrawItem(LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    Win32CommandTarget* target = item ? TargetOf(item->hwndItem) : nullptr;
    return target && target->OnDrawItem(*item);
}

} // namespace quorvik::win32
