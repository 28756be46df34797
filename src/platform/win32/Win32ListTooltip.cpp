#include "platform/win32/Win32ListTooltip.h"

#include <commctrl.h>

namespace quorvik::win32 {

namespace {

// Where the list box keeps the tooltip that its window procedure passes the mouse on to.
constexpr const char* kAdapterProperty = "QuorvikListTooltip";
// Wider than the box, and wrapped there, so that a very long line stays on the screen.
constexpr LPARAM kTipWidth = 480;

TTTOOLINFOA ToolOf(HWND box) {
    TTTOOLINFOA tool{};
    // The size that every comctl32 knows: the program has no manifest for version 6.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(box);
    tool.uId = reinterpret_cast<UINT_PTR>(box);
    return tool;
}

} // namespace

Win32ListTooltip::Win32ListTooltip(HWND box, EntryText textOf) : box_(box), textOf_(std::move(textOf)) {
    if (!box_) {
        return;
    }
    tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetAncestor(box_, GA_ROOT),
                           nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!tip_) {
        return; // the list works without its tooltip
    }
    TTTOOLINFOA tool = ToolOf(box_);
    char empty[] = "";
    tool.lpszText = empty;
    SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(tip_, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    // The box's own procedure sees the mouse first: which entry it is over decides the tip's text.
    SetPropA(box_, kAdapterProperty, this);
    boxProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(box_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32ListTooltip::BoxProc)));
}

Win32ListTooltip::~Win32ListTooltip() {
    if (boxProc_ && IsWindow(box_)) {
        SetWindowLongPtrA(box_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxProc_));
        RemovePropA(box_, kAdapterProperty);
    }
    if (tip_) {
        DestroyWindow(tip_);
    }
}

void Win32ListTooltip::SetText(EntryText textOf) {
    textOf_ = std::move(textOf);
    pointed_ = -1;
}

LRESULT CALLBACK Win32ListTooltip::BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Win32ListTooltip*>(GetPropA(box, kAdapterProperty));
    if (!self) {
        return DefWindowProcA(box, message, wParam, lParam);
    }
    if (message == WM_MOUSEMOVE) {
        self->PointedAt(lParam);
    } else if (message == WM_MOUSELEAVE) {
        self->pointed_ = -1; // coming back asks again
    }
    return CallWindowProcA(self->boxProc_, box, message, wParam, lParam);
}

void Win32ListTooltip::PointedAt(LPARAM clientPoint) {
    const LRESULT found = SendMessageA(box_, LB_ITEMFROMPOINT, 0, clientPoint);
    const int entry = HIWORD(found) != 0 ? -1 : static_cast<int>(LOWORD(found));
    if (entry == pointed_) {
        return;
    }
    if (pointed_ < 0) {
        TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, box_, 0};
        TrackMouseEvent(&leave);
    }
    pointed_ = entry;
    SetTip(entry >= 0 && textOf_ ? textOf_(entry) : std::string());
}

void Win32ListTooltip::SetTip(const std::string& text) {
    if (!tip_) {
        return;
    }
    if (text.empty()) {
        SendMessageA(tip_, TTM_POP, 0, 0);
    }
    TTTOOLINFOA tool = ToolOf(box_);
    std::string copy = text;
    tool.lpszText = copy.data();
    SendMessageA(tip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace quorvik::win32
