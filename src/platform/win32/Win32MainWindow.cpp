#include "platform/win32/Win32MainWindow.h"

#include "platform/MainWindowLayout.h"
#include "platform/win32/Win32CommandTarget.h"

#include <commctrl.h>

#include <cstring>
#include <stdexcept>

namespace quorvik::win32 {

namespace {

namespace layout = platform::layout;

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
// Negative: the height of the characters themselves, not of their cell.
constexpr int kFontHeight = -layout::kFontPixelHeight;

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

// The window's face where the system has it; otherwise the system's own message font at the
// window's font height.
HFONT WindowFont() {
    LOGFONTA font{};
    const std::string face(layout::kFontFace);
    if (SystemHasFace(face.c_str())) {
        std::strncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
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
class Win32MainWindow::Page : public Win32MessageTarget {
public:
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override {
        if (message == WM_COMMAND && RouteCommand(wParam, lParam)) {
            return 0;
        }
        if (message == WM_DRAWITEM && RouteDrawItem(lParam)) {
            return TRUE;
        }
        if (message == WM_CONTEXTMENU && RouteContextMenu(wParam, lParam)) {
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

struct Win32MainWindow::Adapters {
    explicit Adapters(Win32MainWindow& w, const platform::ExceptionGuard& guard)
        : lstStatusHosts(w.Control("lstStatusHosts"), guard), txtLastUpdate(w.Control("txtLastUpdate")),
          txtPointsTo(w.Control("txtPointsTo")), imgStatus(w.Control("imgStatus"), layout::Design("imgStatus").picture),
          imgGreen(w.Control("imgGreen"), layout::Design("imgGreen").picture),
          imgYellow(w.Control("imgYellow"), layout::Design("imgYellow").picture),
          imgRed(w.Control("imgRed"), layout::Design("imgRed").picture), txtCurrentIP(w.Control("txtCurrentIP")),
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

Win32MainWindow::Win32MainWindow(HWND owner, const platform::ExceptionGuard& guard, const Win32WindowMaker& maker)
    : guard_(guard), maker_(maker), font_(WindowFont()) {
    try {
        Build(owner);
    } catch (...) {
        // The destructor does not run for an object that was never made: what was made goes here.
        if (window_) {
            DestroyWindow(window_);
        }
        DeleteObject(font_);
        throw;
    }
}

void Win32MainWindow::Build(HWND owner) {
    // The tooltip of the debug list is one of the bar classes.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    RECT frame{0, 0, layout::kClientWidth, layout::kClientHeight};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
    window_ = CreateTargetWindow(WindowKind::Main, *this, kWindowExStyle, kWindowStyle,
                                 std::string(layout::kWindowCaption).c_str(), CW_USEDEFAULT, CW_USEDEFAULT,
                                 frame.right - frame.left, frame.bottom - frame.top, owner, maker_);
    if (!window_) {
        throw Win32WindowNotMade("the main window", GetLastError());
    }
    named_.emplace(layout::kWindowName, window_);
    for (const layout::ControlDesign& design : layout::kControls) {
        PlaceControl(design);
    }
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

HWND Win32MainWindow::Place(HWND parent, std::string_view name, const char* windowClass, DWORD style,
                            const layout::Bounds& place, std::string_view caption, DWORD exStyle) {
    const std::string text(caption);
    HWND control = MakeWindow(maker_, {exStyle, windowClass, text.c_str(), WS_CHILD | style, place.left, place.top,
                                       place.width, place.height, parent, nullptr});
    if (!control) {
        throw Win32WindowNotMade("the window's control " + std::string(name), GetLastError());
    }
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    named_.emplace(name, control);
    return control;
}

HWND Win32MainWindow::PlacePage(HWND parent, std::string_view name, const layout::Bounds& place) {
    pageTargets_.push_back(std::make_unique<Page>());
    HWND page =
        CreateTargetWindow(WindowKind::Page, *pageTargets_.back(), WS_EX_CONTROLPARENT, WS_CHILD | WS_CLIPSIBLINGS, "",
                           place.left, place.top, place.width, place.height, parent, maker_);
    if (!page) {
        throw Win32WindowNotMade("the window's page " + std::string(name), GetLastError());
    }
    named_.emplace(name, page);
    return page;
}

void Win32MainWindow::PlaceControl(const layout::ControlDesign& design) {
    HWND parent = Control(design.parent);
    if (!parent) {
        throw std::logic_error("the window's design places a control on a parent it does not have");
    }
    const DWORD visible = design.visible ? WS_VISIBLE : 0;
    constexpr DWORD kList = WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
    switch (design.kind) {
    case layout::ControlKind::PageControl:
        PlaceTabs(parent, design);
        break;
    case layout::ControlKind::Panel: {
        // A page window of its own, so that it passes its controls' notifications on too.
        HWND panel = PlacePage(parent, design.name, design.place);
        if (design.visible) {
            ShowWindow(panel, SW_SHOWNA);
        }
        break;
    }
    case layout::ControlKind::HostList:
        // No text of their own: the entries are drawn from the names that the logic keeps
        // (Win32HostList), so that a long list is not held once more by each box.
        Place(parent, design.name, "LISTBOX", visible | kList | LBS_NOTIFY | LBS_NODATA | LBS_OWNERDRAWFIXED,
              design.place, "", WS_EX_CLIENTEDGE);
        break;
    case layout::ControlKind::Caption: {
        // A static control does not size itself: measured in the window's font.
        const SIZE extent = TextExtent(font_, std::string(design.caption).c_str());
        Place(parent, design.name, "STATIC", visible | SS_LEFT | SS_NOPREFIX,
              {design.place.left, design.place.top, extent.cx, extent.cy}, design.caption);
        break;
    }
    case layout::ControlKind::TextField:
        Place(parent, design.name, "EDIT", visible | WS_TABSTOP | ES_AUTOHSCROLL, design.place, "", WS_EX_CLIENTEDGE);
        break;
    case layout::ControlKind::Image:
        Place(parent, design.name, "STATIC", visible | SS_ICON, design.place);
        break;
    case layout::ControlKind::Button:
        Place(parent, design.name, "BUTTON", visible | WS_TABSTOP | BS_PUSHBUTTON, design.place, design.caption);
        break;
    case layout::ControlKind::DebugList:
        Place(parent, design.name, "LISTBOX", visible | kList | WS_HSCROLL, design.place, "", WS_EX_CLIENTEDGE);
        break;
    }
}

void Win32MainWindow::PlaceTabs(HWND parent, const layout::ControlDesign& design) {
    tabs_ = Place(parent, design.name, WC_TABCONTROLA, WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN, design.place, "",
                  WS_EX_CONTROLPARENT);
    for (std::size_t index = 0; index < layout::kPages.size(); ++index) {
        std::string caption(layout::kPages[index].caption);
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageA(tabs_, TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    // The pages fill the tab control's display area, below the tabs.
    RECT display{0, 0, design.place.width, design.place.height};
    SendMessageA(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    for (const layout::PageDesign& page : layout::kPages) {
        pages_.push_back(PlacePage(
            tabs_, page.name, {display.left, display.top, display.right - display.left, display.bottom - display.top}));
    }
}

platform::MainWindowControls Win32MainWindow::Controls() {
    Adapters& a = *adapters_;
    return {a.lstStatusHosts, a.txtLastUpdate, a.txtPointsTo, a.imgStatus, a.imgGreen, a.imgYellow, a.imgRed,
            a.txtCurrentIP,   a.cmdUpdate,     a.lstHosts,    a.cmdAdd,    a.cmdEdit,  a.cmdDelete, a.lstDebug};
}

HWND Win32MainWindow::Control(std::string_view name) const {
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

// As a dialog does: the keyboard focus goes back to the control that had it (at first the page
// control), so that typing after the window comes back reaches a control, not the bare window.
void Win32MainWindow::ActivationChanged(WPARAM state) {
    if (LOWORD(state) == WA_INACTIVE) {
        HWND focus = GetFocus();
        lastFocus_ = focus && IsChild(window_, focus) ? focus : lastFocus_;
        return;
    }
    if (HIWORD(state) != 0) {
        return; // activated while minimised: nothing to type into yet
    }
    HWND target =
        lastFocus_ && IsChild(window_, lastFocus_) && IsWindowVisible(lastFocus_) && IsWindowEnabled(lastFocus_)
            ? lastFocus_
            : tabs_;
    SetFocus(target);
}

LRESULT Win32MainWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
    case WM_ACTIVATE:
        ActivationChanged(wParam);
        return 0;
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
