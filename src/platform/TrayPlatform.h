#pragma once

#include "platform/Application.h"
#include "platform/Component.h"
#include "platform/TrayNotifyIconData.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvik::platform {

// A window handle as the shell record carries it; 0 is no window.
using WindowHandle = std::uint32_t;

// One message to a window: its number, two parameters and the result its handler leaves.
struct TMessage {
    std::uint32_t Msg = 0;
    std::uint32_t WParam = 0;
    std::int32_t LParam = 0;
    std::int32_t Result = 0;
};

using WindowProcedure = std::function<void(TMessage& message)>;

// The notification area. A nonzero result of NIM_ADD means the icon is shown; the results of
// NIM_MODIFY and NIM_DELETE carry nothing the caller relies on.
class ITrayShell {
public:
    virtual ~ITrayShell() = default;
    virtual std::int32_t ShellNotifyIcon(std::uint32_t command, const NOTIFYICONDATAA& data) = 0;
};

// Hidden windows that exist only to receive messages, and the few window calls made on them.
// Messages arrive on the user-interface thread.
class ITrayWindows {
public:
    virtual ~ITrayWindows() = default;
    // A new hidden window whose every message goes to `procedure`; never returns 0.
    virtual WindowHandle AllocateHWnd(WindowProcedure procedure) = 0;
    // After this no message reaches the window's procedure any more.
    virtual void DeallocateHWnd(WindowHandle window) = 0;
    // The system's default processing of a message the window does not handle, and its result.
    virtual std::int32_t DefWindowProc(WindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                                       std::int32_t lParam) = 0;
    virtual bool IsWindowEnabled(WindowHandle window) = 0;
    virtual bool SetForegroundWindow(WindowHandle window) = 0;
};

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// Virtual-key codes of the modifier keys.
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_CONTROL = 17;
inline constexpr int VK_MENU = 18;

// Pointer and keyboard state at the moment of asking.
class ITrayInput {
public:
    virtual ~ITrayInput() = default;
    // The cursor's position in screen pixels.
    virtual TPoint GetCursorPos() = 0;
    // Negative while the key is down.
    virtual std::int16_t GetKeyState(int virtualKey) = 0;
};

// The fixed file information's file version: two 32-bit words, most significant first.
struct FixedFileVersion {
    std::uint32_t dwFileVersionMS = 0;
    std::uint32_t dwFileVersionLS = 0;
};

// Version resources of files, asked in the same three steps as the system does, so that each
// step can fail on its own.
class ITrayFileVersion {
public:
    virtual ~ITrayFileVersion() = default;
    // Bytes needed for the file's version information; 0 when it has none.
    virtual std::uint32_t GetFileVersionInfoSize(const std::string& fileName) = 0;
    virtual bool GetFileVersionInfo(const std::string& fileName, std::span<std::byte> buffer) = 0;
    // The root block's fixed file information, or nothing when the block cannot be read.
    virtual std::optional<FixedFileVersion> QueryFixedFileInfo(std::span<const std::byte> buffer) = 0;
};

// A top-level item of a popup menu.
class TMenuItem {
public:
    virtual ~TMenuItem() = default;
    virtual bool Default() const = 0;
    virtual bool Enabled() const = 0;
    virtual void Click() = 0;
};

// A popup menu; a component, so that whoever shows it can hear of its removal.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}
    virtual bool AutoPopup() const = 0;
    // The component that brought the menu up, for the items' handlers to ask.
    virtual void SetPopupComponent(TComponent* component) = 0;
    // Shows the menu at a screen point and returns once it has been dismissed.
    virtual void Popup(int x, int y) = 0;
    // The top-level items in order, or null while the menu has no item list.
    virtual const std::vector<TMenuItem*>* Items() const = 0;
};

// A top-level window as far as the tray needs it: the framework's notice to drop any mouse
// capture or drag in progress.
class ITrayForm {
public:
    virtual ~ITrayForm() = default;
    virtual void CancelMode() = 0;
};

// What the tray needs of the application beyond IApplication.
class ITrayApplication {
public:
    virtual ~ITrayApplication() = default;
    // The screen's active form; null when none is active.
    virtual ITrayForm* ActiveForm() = 0;
    // The application's main form; null when it has none.
    virtual ITrayForm* MainForm() = 0;
    // The application's exception handler, told who was running when the error escaped.
    virtual void HandleException(TObject* sender, std::exception_ptr error) = 0;
};

// Everything the notification icon needs of the platform, handed to it at construction.
struct TrayPlatform {
    ITrayShell& shell;
    ITrayWindows& windows;
    ITrayInput& input;
    ITrayFileVersion& fileVersion;
    IApplication& application;
    ITrayApplication& trayApplication;
};

} // namespace quorvik::platform
