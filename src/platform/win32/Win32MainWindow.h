#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/MainWindowControls.h"
#include "platform/win32/Win32Button.h"
#include "platform/win32/Win32DebugList.h"
#include "platform/win32/Win32HostList.h"
#include "platform/win32/Win32Image.h"
#include "platform/win32/Win32TextField.h"
#include "platform/win32/Win32Window.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik::platform::layout {
struct ControlDesign;
struct Bounds;
} // namespace quorvik::platform::layout

namespace quorvik::win32 {

// What the application object hears of the main window.
class Win32MainWindowEvents {
public:
    // The application became the active one (WM_ACTIVATEAPP).
    virtual void Activated() = 0;
    // The user pressed the minimise button.
    virtual void MinimizeAsked() = 0;

protected:
    ~Win32MainWindowEvents() = default;
};

// The main window, built from the window's design (platform/MainWindowLayout.h): the tab control
// on a fixed client area, each of its pages a window of its own that holds its controls at their
// designed places. Closing the window ends the message loop; the window itself goes with this
// object, after the logic that uses its controls.
class Win32MainWindow : public Win32MessageTarget {
public:
    // `owner` carries the application's taskbar entry, so the main window has none of its own.
    // Throws Win32WindowNotMade when the window or one of its controls cannot be made.
    Win32MainWindow(HWND owner, const platform::ExceptionGuard& guard,
                    const Win32WindowMaker& maker = SystemWindowMaker());
    ~Win32MainWindow();
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    platform::MainWindowControls Controls();
    HWND Handle() const { return window_; }
    void SetEvents(Win32MainWindowEvents* events) { events_ = events; }

    // The designed window of that name ("PageControl1", "TabSheet2", "Panel1", "lstHosts", ...);
    // null for a name the design does not have.
    HWND Control(std::string_view name) const;
    // Shows the page at that index, as a click on its tab does.
    void ShowPage(int index);
    // Shows the window, centred on the screen the first time.
    void Show();

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

private:
    struct Adapters;
    class Page;

    void PlaceControl(const platform::layout::ControlDesign& design);
    void PlaceTabs(HWND parent, const platform::layout::ControlDesign& design);
    HWND Place(HWND parent, std::string_view name, const char* windowClass, DWORD style,
               const platform::layout::Bounds& place, std::string_view caption = {}, DWORD exStyle = 0);
    HWND PlacePage(HWND parent, std::string_view name, const platform::layout::Bounds& place);
    void Build(HWND owner);
    void CentreOnScreen();
    void ActivationChanged(WPARAM state);

    const platform::ExceptionGuard& guard_;
    const Win32WindowMaker& maker_;
    Win32MainWindowEvents* events_ = nullptr;
    HFONT font_ = nullptr;
    HWND window_ = nullptr;
    HWND tabs_ = nullptr;
    std::vector<std::unique_ptr<Page>> pageTargets_;
    std::vector<HWND> pages_;
    std::map<std::string, HWND, std::less<>> named_;
    std::unique_ptr<Adapters> adapters_;
    HWND lastFocus_ = nullptr; // the control that had the keyboard focus when the window lost it
    bool placed_ = false;
};

} // namespace quorvik::win32
