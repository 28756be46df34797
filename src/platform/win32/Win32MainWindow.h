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

namespace quorvik::win32 {

// What the application object hears of the main window.
class MainWindowEvents {
public:
    // The application became the active one (WM_ACTIVATEAPP).
    virtual void Activated() = 0;
    // The user pressed the minimise button.
    virtual void MinimizeAsked() = 0;

protected:
    ~MainWindowEvents() = default;
};

// The main window as designed: a fixed 253x193 client area holding the tab control with the
// "Status", "Hosts" and "Debug" pages, each a window of its own that holds its controls at their
// designed places. Closing the window ends the message loop; the window itself goes with this
// object, after the logic that uses its controls.
class Win32MainWindow : public MessageTarget {
public:
    static constexpr int kClientWidth = 253;
    static constexpr int kClientHeight = 193;

    // `owner` carries the application's taskbar entry, so the main window has none of its own.
    Win32MainWindow(HWND owner, const platform::ExceptionGuard& guard);
    ~Win32MainWindow();
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    platform::MainWindowControls Controls();
    HWND Handle() const { return window_; }
    void SetEvents(MainWindowEvents* events) { events_ = events; }

    // The designed window of that name ("PageControl1", "TabSheet2", "Panel1", "lstHosts", ...);
    // null for a name the design does not have.
    HWND Control(const std::string& name) const;
    // Shows the page at that index, as a click on its tab does.
    void ShowPage(int index);
    // Shows the window, centred on the screen the first time.
    void Show();

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

private:
    struct Adapters;
    class Page;

    HWND Place(HWND parent, const char* name, const char* windowClass, DWORD style, int left, int top, int width,
               int height, const char* caption = "", DWORD exStyle = 0);
    HWND PlaceLabel(HWND parent, const char* name, int left, int top, const char* caption);
    HWND PlaceButton(HWND parent, const char* name, int left, int top, int width, int height, const char* caption);
    HWND PlaceEdit(HWND parent, const char* name, int left, int top, int width, int height);
    HWND PlaceImage(HWND parent, const char* name, int left, int top, bool visible);
    HWND PlacePage(HWND parent, const char* name, int left, int top, int width, int height);
    void BuildStatusPage(HWND page);
    void BuildHostsPage(HWND page);
    void BuildDebugPage(HWND page);
    void CentreOnScreen();

    const platform::ExceptionGuard& guard_;
    MainWindowEvents* events_ = nullptr;
    HFONT font_ = nullptr;
    HWND window_ = nullptr;
    HWND tabs_ = nullptr;
    std::vector<std::unique_ptr<Page>> pageTargets_;
    std::vector<HWND> pages_;
    std::map<std::string, HWND> named_;
    std::unique_ptr<Adapters> adapters_;
    bool placed_ = false;
};

} // namespace quorvik::win32
