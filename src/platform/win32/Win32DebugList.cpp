#include "platform/win32/Win32DebugList.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace quorvik::win32 {

namespace {

// Where the list box keeps the adapter that its window procedure passes the mouse on to.
constexpr const char* kAdapterProperty = "QuorvikDebugList";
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

Win32DebugList::Win32DebugList(HWND box) : box_(box) {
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
    // The box's own procedure sees the mouse first: which line it is over decides the tip's text.
    SetPropA(box_, kAdapterProperty, this);
    boxProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(box_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32DebugList::BoxProc)));
}

Win32DebugList::~Win32DebugList() {
    if (boxProc_ && IsWindow(box_)) {
        SetWindowLongPtrA(box_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxProc_));
        RemovePropA(box_, kAdapterProperty);
    }
    if (tip_) {
        DestroyWindow(tip_);
    }
}

LRESULT CALLBACK Win32DebugList::BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Win32DebugList*>(GetPropA(box, kAdapterProperty));
    if (!self) {
        return DefWindowProcA(box, message, wParam, lParam);
    }
    if (message == WM_MOUSEMOVE) {
        self->PointedAt(lParam);
    }
    return CallWindowProcA(self->boxProc_, box, message, wParam, lParam);
}

void Win32DebugList::PointedAt(LPARAM clientPoint) {
    const LRESULT found = SendMessageA(box_, LB_ITEMFROMPOINT, 0, clientPoint);
    const int line = HIWORD(found) != 0 ? -1 : static_cast<int>(LOWORD(found));
    if (line == pointed_) {
        return;
    }
    pointed_ = line;
    std::string text;
    if (line >= 0) {
        const LRESULT length = SendMessageA(box_, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
        if (length > 0) {
            text.resize(static_cast<std::size_t>(length) + 1);
            SendMessageA(box_, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<std::size_t>(length));
        }
    }
    SetTip(text);
}

void Win32DebugList::SetTip(const std::string& text) {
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

// Whether the last line is in view: the lines from the top one on fill the box to its end.
bool Win32DebugList::ShowsLastLine() const {
    const int count = LineCount();
    if (count == 0) {
        return true;
    }
    RECT client{};
    GetClientRect(box_, &client);
    const int lineHeight = std::max(1, static_cast<int>(SendMessageA(box_, LB_GETITEMHEIGHT, 0, 0)));
    const int rows = std::max(1, static_cast<int>(client.bottom - client.top) / lineHeight);
    const int top = static_cast<int>(SendMessageA(box_, LB_GETTOPINDEX, 0, 0));
    return top + rows >= count;
}

void Win32DebugList::AddLine(const std::string& line) {
    const bool following = ShowsLastLine();
    SendMessageA(box_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (following) {
        // The box scrolls as far as it can towards that line, which puts it at the bottom.
        SendMessageA(box_, LB_SETTOPINDEX, static_cast<WPARAM>(LineCount() - 1), 0);
    }
}

int Win32DebugList::LineCount() const {
    return static_cast<int>(SendMessageA(box_, LB_GETCOUNT, 0, 0));
}

void Win32DebugList::RemoveFirstLine() {
    SendMessageA(box_, LB_DELETESTRING, 0, 0);
    pointed_ = -1; // every line below has moved up by one
}

} // namespace quorvik::win32
