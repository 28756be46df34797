#pragma once

#include "platform/Application.h"
#include "platform/Component.h"
#include "platform/TrayNotifyIconData.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvik::platform {

// A window handle as the shell record carries it; 0 is no window.
using WindowHandle = std::uint32_t;

// One message to a window: its number, two parameters and the result its handler leaves.
struct WindowMessage {
    std::uint32_t number = 0;
    std::uint32_t wParam = 0;
    std::int32_t lParam = 0;
    std::int32_t result = 0;
};

using MessageHandler = std::function<void(WindowMessage& message)>;

// The notification area, told about one icon at a time by the record that describes it (the
// record's window and id name the icon).
class ITrayShell {
public:
    virtual ~ITrayShell() = default;
    // Shows the record's icon; true when the notification area took it.
    virtual bool AddIcon(const NOTIFYICONDATAA& record) = 0;
    // Brings a shown icon up to date with the record; nothing relies on whether that worked.
    virtual void ModifyIcon(const NOTIFYICONDATAA& record) = 0;
    // Takes the icon away, if it is there.
    virtual void DeleteIcon(const NOTIFYICONDATAA& record) = 0;
};

// Hidden windows that exist only to receive messages, and the few questions asked about them.
// Messages arrive on the user-interface thread.
class ITrayWindows {
public:
    virtual ~ITrayWindows() = default;
    // A new hidden window whose every message goes to `handler`; never returns 0.
    virtual WindowHandle OpenMessageWindow(MessageHandler handler) = 0;
    // After this no message reaches the window's handler any more.
    virtual void CloseMessageWindow(WindowHandle window) = 0;
    // The system's own answer to a message that the window's handler leaves alone.
    virtual std::int32_t DefaultAnswer(WindowHandle window, const WindowMessage& message) = 0;
    virtual bool IsEnabled(WindowHandle window) = 0;
    // Makes the window the one that takes the user's input, as far as the system allows.
    virtual bool BringToForeground(WindowHandle window) = 0;
};

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

enum class ModifierKey { Shift, Ctrl, Alt };

// Pointer and keyboard state at the moment of asking.
class ITrayInput {
public:
    virtual ~ITrayInput() = default;
    // The cursor's position in screen pixels.
    virtual TPoint CursorPosition() = 0;
    virtual bool IsKeyDown(ModifierKey key) = 0;
};

// A file's version as its fixed version information holds it: two 32-bit words, most
// significant first, each of two 16-bit parts.
struct FixedFileVersion {
    std::uint32_t dwFileVersionMS = 0;
    std::uint32_t dwFileVersionLS = 0;
};

// The versions of the system's files, which tell what the notification area understands.
class ITrayFileVersion {
public:
    virtual ~ITrayFileVersion() = default;
    // The file's version, or nothing when the file carries no readable version information.
    virtual std::optional<FixedFileVersion> FileVersion(const std::string& fileName) = 0;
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

// A top-level window as far as the tray needs it: before the icon's menu opens, the active window
// drops any mouse capture or drag in progress, so that none is left half done behind the menu.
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
