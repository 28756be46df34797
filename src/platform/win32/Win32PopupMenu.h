#pragma once

#include "platform/TrayMenu.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace quorvik::win32 {

// A popup menu on the system's menus (CreatePopupMenu), built from its entries: each item's
// command is its place among the entries plus one. Popup tracks the menu with TPM_RETURNCMD and
// clicks the chosen item once the menu has closed, outside the system's menu loop.
class Win32PopupMenu : public platform::TPopupMenu {
public:
    // `fallbackOwner` owns the menu while it is open when no window of this program is in the
    // foreground (the notification icon makes its own window the foreground one first).
    Win32PopupMenu(platform::TComponent* owner, std::vector<platform::MenuEntry> entries, HWND fallbackOwner);
    ~Win32PopupMenu() override;
    Win32PopupMenu(const Win32PopupMenu&) = delete;
    Win32PopupMenu& operator=(const Win32PopupMenu&) = delete;

    bool AutoPopup() const override { return true; }
    void SetPopupComponent(platform::TComponent* /*component*/) override {}
    void Popup(int x, int y) override;
    const std::vector<platform::TMenuItem*>* Items() const override { return &items_; }

    HMENU Handle() const { return menu_; }
    // Brings the ticks and the enabled states up to date, as each opening does.
    void Refresh();

private:
    class Item;

    HMENU menu_;
    HWND fallbackOwner_;
    std::vector<platform::MenuEntry> entries_;
    std::vector<std::unique_ptr<Item>> owned_;
    std::vector<platform::TMenuItem*> items_;
};

// Makes Win32PopupMenus; both kinds the same way, since the notification area never shows a
// menu of its own.
class Win32Menus : public platform::IMenus {
public:
    explicit Win32Menus(HWND fallbackOwner) : fallbackOwner_(fallbackOwner) {}

    std::unique_ptr<platform::TPopupMenu> CreateTrayMenu(platform::TComponent* owner,
                                                         std::vector<platform::MenuEntry> entries) override;
    std::unique_ptr<platform::TPopupMenu> CreatePopupMenu(platform::TComponent* owner,
                                                          std::vector<platform::MenuEntry> entries) override;

private:
    HWND fallbackOwner_;
};

} // namespace quorvik::win32
