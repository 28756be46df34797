#pragma once

#include "app/HostLists.h"
#include "platform/Dialogs.h"
#include "platform/StartAtLogin.h"
#include "platform/TrayMenu.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvik {

// What the window's menus do, as the window gives it.
struct WindowMenuActions {
    std::function<void()> showWindow;
    std::function<void()> updateAll;
    std::function<void(const std::string& host)> openHostSettings;
    std::function<void()> openSettings;
    std::function<void()> exit;
};

// The notification icon's menu (Show Quorvik as its default item, Update All Now, Host
// Settings..., Settings..., Start at Login, Exit) and the host lists' context menu (Host
// Settings... for the row), with the Hosts page's double-click, made through the platform.
class WindowMenus {
public:
    // `startAtLogin`: none leaves the item out.
    WindowMenus(platform::IMenus& menus, platform::TComponent* owner, HostLists& lists,
                platform::IStartAtLogin* startAtLogin, platform::IDialogs& dialogs, WindowMenuActions actions);
    // The lists, which outlive the window's logic, stop asking for the menus that go.
    ~WindowMenus();
    WindowMenus(const WindowMenus&) = delete;
    WindowMenus& operator=(const WindowMenus&) = delete;

    platform::TPopupMenu& TrayMenu() { return *tray_; }

    // The host that the tray menu's Host Settings is for: the Hosts page's selected one, else the
    // Status page's, else the first listed; none without hosts.
    std::optional<std::string> HostForSettings() const;

private:
    std::unique_ptr<platform::TPopupMenu> HostListMenu(platform::IMenus& menus, platform::TComponent* owner,
                                                       HostListView& list);
    void OpenHostSettingsOfSelected(const HostListView& list);
    void ToggleStartAtLogin();

    HostLists& lists_;
    platform::IStartAtLogin* startAtLogin_;
    platform::IDialogs& dialogs_;
    WindowMenuActions actions_;
    std::unique_ptr<platform::TPopupMenu> tray_;
    std::unique_ptr<platform::TPopupMenu> hostsMenu_;
    std::unique_ptr<platform::TPopupMenu> statusHostsMenu_;
};

} // namespace quorvik
