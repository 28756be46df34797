// The floor of a Windows tray program, built the same way as quorvik.exe: one hidden window, one
// notification icon, a one-second timer and the message loop; nothing else. It ends when its
// window is closed or the icon is double-clicked.

#include <windows.h>

#include <shellapi.h>

namespace {

constexpr UINT kCallbackMessage = WM_APP + 100;
constexpr UINT_PTR kTickTimer = 1;

HICON FloorIcon() {
    // A plain 16 by 16 square, drawn at run time so the program carries no resources.
    BYTE andMask[32];
    BYTE xorMask[32];
    for (int i = 0; i < 32; ++i) {
        andMask[i] = 0x00;
        xorMask[i] = 0xFF;
    }
    return CreateIcon(GetModuleHandleA(nullptr), 16, 16, 1, 1, andMask, xorMask);
}

LRESULT CALLBACK FloorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        return 0;
    case kCallbackMessage:
        if (lParam == WM_LBUTTONDBLCLK) {
            DestroyWindow(window);
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = FloorProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "BareTray";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "BareTray", "Bare Tray", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  instance, nullptr);

    NOTIFYICONDATAA icon{};
    icon.cbSize = NOTIFYICONDATAA_V2_SIZE;
    icon.hWnd = window;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = kCallbackMessage;
    icon.hIcon = FloorIcon();
    lstrcpynA(icon.szTip, "127.0.0.1", sizeof icon.szTip);
    Shell_NotifyIconA(NIM_ADD, &icon);
    SetTimer(window, kTickTimer, 1000, nullptr);

    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    Shell_NotifyIconA(NIM_DELETE, &icon);
    return static_cast<int>(message.wParam);
}
