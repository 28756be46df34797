#pragma once

#include "platform/TrayPlatform.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvik::platform {

// One entry of a popup menu, described once for every backend. The caption marks its access key
// with "&" before the letter ("E&xit"); an entry without a caption is a separator.
struct MenuEntry {
    std::string caption;
    std::function<void()> onClick;
    // The default item: shown in bold, and what a double-click on the notification icon runs.
    bool isDefault = false;
    // Set for a check item: whether it shows its tick, read each time the menu opens.
    std::function<bool()> checked;
    // Set for an item that can be disabled: whether it can be chosen, read each time the menu
    // opens (and by whoever asks the item). Unset: always enabled.
    std::function<bool()> enabled;

    static MenuEntry Item(std::string caption, std::function<void()> onClick) {
        MenuEntry entry;
        entry.caption = std::move(caption);
        entry.onClick = std::move(onClick);
        return entry;
    }
    MenuEntry AsDefault() && {
        isDefault = true;
        return std::move(*this);
    }
    MenuEntry CheckedWhen(std::function<bool()> state) && {
        checked = std::move(state);
        return std::move(*this);
    }
    MenuEntry EnabledWhen(std::function<bool()> state) && {
        enabled = std::move(state);
        return std::move(*this);
    }
    static MenuEntry Separator() { return {}; }
    bool IsSeparator() const { return caption.empty(); }
};

// Makes popup menus from their entries. The chosen item's click runs after the menu has closed,
// inside Popup, so that what it does (a dialog, ending the program) never runs inside the
// system's menu loop. Items() lists every entry but the separators, in order.
class IMenus {
public:
    virtual ~IMenus() = default;
    // The notification icon's menu: where the tray asks for its own menu rather than telling of a
    // right click (a StatusNotifierItem host), the same entries show there.
    virtual std::unique_ptr<TPopupMenu> CreateTrayMenu(TComponent* owner, std::vector<MenuEntry> entries) = 0;
    // A context menu of the main window's controls.
    virtual std::unique_ptr<TPopupMenu> CreatePopupMenu(TComponent* owner, std::vector<MenuEntry> entries) = 0;
};

} // namespace quorvik::platform
