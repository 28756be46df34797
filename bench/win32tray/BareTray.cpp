// The floor of a Windows tray program, built the same way as quorvik.exe, doing each second the
// work that Quorvik's cycle asks for: a window that is never shown with a tab control and two list
// boxes, one notification icon, and a one-second timer whose tick looks up the machine's own name
// (gethostbyname), reads one file's attributes (the settings file) and modifies the icon
// (NIM_MODIFY); nothing else. It ends when its window is closed or the icon is double-clicked.

// Before windows.h, which would otherwise bring the older sockets header.
#include <winsock2.h>

#include <windows.h>

#include <commctrl.h>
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

NOTIFYICONDATAA icon{};

void Tick() {
    char name[256] = "";
    if (gethostname(name, sizeof name) == 0) {
        gethostbyname(name);
    }
    GetFileAttributesA("bare_tray.INI");
    Shell_NotifyIconA(NIM_MODIFY, &icon);
}

LRESULT CALLBACK FloorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        Tick();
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
    WSADATA sockets{};
    WSAStartup(MAKEWORD(1, 1), &sockets);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = FloorProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "BareTray";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "BareTray", "Bare Tray", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  instance, nullptr);

    // The window with the controls of Quorvik's, made but never shown.
    HWND page = CreateWindowExA(0, "STATIC", "Bare Tray", WS_OVERLAPPEDWINDOW, 0, 0, 253, 193, nullptr, nullptr,
                                instance, nullptr);
    CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 0, 0, 253, 193, page, nullptr, instance, nullptr);
    for (int list = 0; list < 2; ++list) {
        CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 4 + list * 120, 30, 110,
                        150, page, nullptr, instance, nullptr);
    }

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
