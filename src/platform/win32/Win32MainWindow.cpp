#include "platform/win32/Win32MainWindow.h"

#include "platform/win32/Win32CommandTarget.h"

#include <commctrl.h>

#include <array>
#include <cstring>

namespace quorvik::win32 {

namespace {

using platform::Picture;

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
constexpr const char* kDesignedFace = "MS Sans Serif";
// 8 points at 96 dots per inch, whatever the screen's setting: the layout is in pixels.
constexpr int kFontHeight = -11;

int CALLBACK NoteFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool SystemHasFace(const char* face) {
    LOGFONTA wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// The designed font where the system has it; otherwise the system's own message font at the
// designed height, so that every caption still fits its designed place.
HFONT WindowFont() {
    LOGFONTA font{};
    if (SystemHasFace(kDesignedFace)) {
        std::strncpy(font.lfFaceName, kDesignedFace, LF_FACESIZE - 1);
        font.lfCharSet = DEFAULT_CHARSET;
        font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    } else {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        font = metrics.lfMessageFont;
    }
    font.lfHeight = kFontHeight;
    font.lfWidth = 0;
    font.lfWeight = FW_NORMAL;
    return CreateFontIndirectA(&font);
}

SIZE TextExtent(HFONT font, const char* text) {
    SIZE extent{0, 0};
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    GetTextExtentPoint32A(screen, text, static_cast<int>(std::strlen(text)), &extent);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return extent;
}

} // namespace

// A page (or the panel on it): it passes its controls' notifications on to their adapters.
class Win32MainWindow::Page : public MessageTarget {
public:
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override {
        if (message == WM_COMMAND && RouteCommand(wParam, lParam)) {
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

struct Win32MainWindow::Adapters {
    explicit Adapters(Win32MainWindow& w, const platform::ExceptionGuard& guard)
        : lstStatusHosts(w.Control("lstStatusHosts"), guard), txtLastUpdate(w.Control("txtLastUpdate")),
          txtPointsTo(w.Control("txtPointsTo")), imgStatus(w.Control("imgStatus"), Picture::TrafficLightUnlit),
          imgGreen(w.Control("imgGreen"), Picture::TrafficLightGreen),
          imgYellow(w.Control("imgYellow"), Picture::TrafficLightYellow),
          imgRed(w.Control("imgRed"), Picture::TrafficLightRed), txtCurrentIP(w.Control("txtCurrentIP")),
          cmdUpdate(w.Control("cmdUpdate"), guard), lstHosts(w.Control("lstHosts"), guard),
          cmdAdd(w.Control("cmdAdd"), guard), cmdEdit(w.Control("cmdEdit"), guard),
          cmdDelete(w.Control("cmdDelete"), guard), lstDebug(w.Control("lstDebug")) {}

    Win32HostList lstStatusHosts;
    Win32TextField txtLastUpdate;
    Win32TextField txtPointsTo;
    Win32Image imgStatus;
    Win32Image imgGreen;
    Win32Image imgYellow;
    Win32Image imgRed;
    Win32TextField txtCurrentIP;
    Win32Button cmdUpdate;
    Win32HostList lstHosts;
    Win32Button cmdAdd;
    Win32Button cmdEdit;
    Win32Button cmdDelete;
    Win32DebugList lstDebug;
};

Win32MainWindow::Win32MainWindow(HWND owner, const platform::ExceptionGuard& guard)
    : guard_(guard), font_(WindowFont()) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
    window_ = CreateTargetWindow(WindowKind::Main, *this, kWindowExStyle, kWindowStyle, "Quorvik", CW_USEDEFAULT,
                                 CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, owner);
    named_["frmQuorvik"] = window_;

    tabs_ = Place(window_, "PageControl1", WC_TABCONTROLA, WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN, 0, 0,
                  kClientWidth, kClientHeight, "", WS_EX_CONTROLPARENT);
    constexpr std::array<const char*, 3> kCaptions{"Status", "Hosts", "Debug"};
    for (int index = 0; index < static_cast<int>(kCaptions.size()); ++index) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kCaptions[static_cast<std::size_t>(index)]);
        SendMessageA(tabs_, TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    // The pages fill the tab control's display area, below the tabs.
    RECT display{0, 0, kClientWidth, kClientHeight};
    SendMessageA(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    constexpr std::array<const char*, 3> kPageNames{"TabSheet1", "TabSheet2", "TabSheet3"};
    for (const char* name : kPageNames) {
        pages_.push_back(PlacePage(tabs_, name, display.left, display.top, display.right - display.left,
                                   display.bottom - display.top));
    }
    BuildStatusPage(pages_[0]);
    BuildHostsPage(pages_[1]);
    BuildDebugPage(pages_[2]);
    ShowPage(0);

    adapters_ = std::make_unique<Adapters>(*this, guard_);
}

Win32MainWindow::~Win32MainWindow() {
    adapters_.reset();
    if (window_) {
        DestroyWindow(window_);
    }
    DeleteObject(font_);
}

HWND Win32MainWindow::Place(HWND parent, const char* name, const char* windowClass, DWORD style, int left, int top,
                            int width, int height, const char* caption, DWORD exStyle) {
    HWND control = CreateWindowExA(exStyle, windowClass, caption, WS_CHILD | style, left, top, width, height, parent,
                                   nullptr, ThisModule(), nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    named_[name] = control;
    return control;
}

HWND Win32MainWindow::PlacePage(HWND parent, const char* name, int left, int top, int width, int height) {
    pageTargets_.push_back(std::make_unique<Page>());
    HWND page = CreateTargetWindow(WindowKind::Page, *pageTargets_.back(), WS_EX_CONTROLPARENT,
                                   WS_CHILD | WS_CLIPSIBLINGS, "", left, top, width, height, parent);
    named_[name] = page;
    return page;
}

// A label is as large as its caption, like an auto-sized label of the design.
HWND Win32MainWindow::PlaceLabel(HWND parent, const char* name, int left, int top, const char* caption) {
    const SIZE extent = TextExtent(font_, caption);
    return Place(parent, name, "STATIC", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, left, top, extent.cx, extent.cy, caption);
}

HWND Win32MainWindow::PlaceButton(HWND parent, const char* name, int left, int top, int width, int height,
                                  const char* caption) {
    return Place(parent, name, "BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, left, top, width, height, caption);
}

HWND Win32MainWindow::PlaceEdit(HWND parent, const char* name, int left, int top, int width, int height) {
    return Place(parent, name, "EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, left, top, width, height, "",
                 WS_EX_CLIENTEDGE);
}

HWND Win32MainWindow::PlaceImage(HWND parent, const char* name, int left, int top, bool visible) {
    return Place(parent, name, "STATIC", (visible ? WS_VISIBLE : 0) | SS_ICON, left, top, 32, 32);
}

void Win32MainWindow::BuildStatusPage(HWND page) {
    // The hidden picture sources come first, so that the visible controls lie above them.
    PlaceImage(page, "imgGreen", 0, 8, false);
    PlaceImage(page, "imgYellow", 0, 9, false);
    PlaceImage(page, "imgRed", 0, 8, false);

    HWND panel = PlacePage(page, "Panel1", 0, 8, 241, 105);
    ShowWindow(panel, SW_SHOWNA);
    Place(panel, "lstStatusHosts", "LISTBOX", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
          0, 0, 97, 105, "", WS_EX_CLIENTEDGE);
    PlaceLabel(panel, "Label2", 104, 8, "Last Update Attempt:");
    PlaceEdit(panel, "txtLastUpdate", 112, 24, 121, 21);
    PlaceLabel(panel, "Label3", 104, 56, "Points To:");
    PlaceEdit(panel, "txtPointsTo", 112, 72, 89, 21);
    PlaceImage(panel, "imgStatus", 208, 64, true);

    PlaceLabel(page, "Label1", 8, 120, "Current IP Address:");
    PlaceEdit(page, "txtCurrentIP", 16, 136, 121, 21);
    PlaceButton(page, "cmdUpdate", 152, 120, 89, 41, "Update Host");
}

void Win32MainWindow::BuildHostsPage(HWND page) {
    Place(page, "lstHosts", "LISTBOX", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 8,
          161, 153, "", WS_EX_CLIENTEDGE);
    PlaceButton(page, "cmdAdd", 168, 8, 75, 41, "Add");
    PlaceButton(page, "cmdEdit", 168, 64, 75, 41, "Edit");
    PlaceButton(page, "cmdDelete", 168, 120, 75, 41, "Delete");
}

void Win32MainWindow::BuildDebugPage(HWND page) {
    Place(page, "lstDebug", "LISTBOX",
          WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, 2, 8, 239, 153, "",
          WS_EX_CLIENTEDGE);
}

platform::MainWindowControls Win32MainWindow::Controls() {
    Adapters& a = *adapters_;
    return {a.lstStatusHosts, a.txtLastUpdate, a.txtPointsTo, a.imgStatus, a.imgGreen, a.imgYellow, a.imgRed,
            a.txtCurrentIP,   a.cmdUpdate,     a.lstHosts,    a.cmdAdd,    a.cmdEdit,  a.cmdDelete, a.lstDebug};
}

HWND Win32MainWindow::Control(const std::string& name) const {
    const auto found = named_.find(name);
    return found == named_.end() ? nullptr : found->second;
}

void Win32MainWindow::ShowPage(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size())) {
        return;
    }
    SendMessageA(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    for (int page = 0; page < static_cast<int>(pages_.size()); ++page) {
        ShowWindow(pages_[static_cast<std::size_t>(page)], page == index ? SW_SHOWNA : SW_HIDE);
    }
}

void Win32MainWindow::Show() {
    // Placed once, on the first show; after that the window stays where the user left it.
    if (!placed_) {
        placed_ = true;
        CentreOnScreen();
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
}

void Win32MainWindow::CentreOnScreen() {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame{};
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Win32MainWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) {
            ShowPage(static_cast<int>(SendMessageA(tabs_, TCM_GETCURSEL, 0, 0)));
            return 0;
        }
        break;
    }
    case WM_ACTIVATEAPP:
        if (wParam && events_) {
            events_->Activated();
        }
        return 0;
    case WM_SYSCOMMAND:
        // The minimise button takes the window to the notification area, as the program does.
        if ((wParam & 0xFFF0) == SC_MINIMIZE && events_) {
            events_->MinimizeAsked();
            return 0;
        }
        break;
    case WM_CLOSE:
        // Closing the main window is the one way to end the program. The window stays until the
        // logic that uses its controls has gone.
        ShowWindow(window, SW_HIDE);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace quorvik::win32
