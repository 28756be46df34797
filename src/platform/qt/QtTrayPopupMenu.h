#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/TrayPlatform.h"

#include <QMenu>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quorvik::qt {

class QtTrayPopupMenu;

// A top-level item of a QtTrayPopupMenu.
class QtTrayMenuItem : public platform::TMenuItem {
public:
    QtTrayMenuItem(QtTrayPopupMenu& menu, QAction& action, std::function<void()> onClick);

    bool Default() const override;
    bool Enabled() const override;
    void Click() override;

    // The menu's default item shows in bold; at most one item is the default.
    void SetDefault(bool isDefault);
    // A check item shows a tick while `checked` says so; an item with `enabled` can be chosen only
    // while it says so. Both are read whenever the menu opens.
    void SetChecked(std::function<bool()> checked);
    void SetEnabledWhen(std::function<bool()> enabled);
    // Brings the tick and the enabled state up to date.
    void Refresh();
    QAction& Action() const { return action_; }

private:
    QtTrayPopupMenu& menu_;
    QAction& action_;
    std::function<void()> onClick_;
    std::function<bool()> checked_;
    std::function<bool()> enabled_;
};

// A popup menu on QMenu. The chosen item's click runs after the menu has closed, still inside
// Popup, so that an error in it travels through Quorvik's code and never through Qt's event loop.
// Where the menu is shown by someone else (a StatusNotifierItem host shows the tray icon's menu
// itself), the chosen item's click runs through the guard, if one is given.
class QtTrayPopupMenu : public platform::TPopupMenu {
public:
    explicit QtTrayPopupMenu(platform::TComponent* owner, const platform::ExceptionGuard* guard = nullptr);
    ~QtTrayPopupMenu() override;

    QtTrayMenuItem& AddItem(const QString& caption, std::function<void()> onClick);
    void AddSeparator();
    QMenu& Menu() { return menu_; }
    void Refresh();
    // Keeps another menu as long as this one: the copy of it that a tray host shows.
    void Keep(std::unique_ptr<QtTrayPopupMenu> other) { kept_ = std::move(other); }

    // The menu always opens on the icon's right click.
    bool AutoPopup() const override { return true; }
    // No item's handler asks which component brought the menu up, so it is not kept.
    void SetPopupComponent(platform::TComponent* /*component*/) override {}
    void Popup(int x, int y) override;
    const std::vector<platform::TMenuItem*>* Items() const override { return &items_; }

private:
    void Triggered(QtTrayMenuItem& item);

    const platform::ExceptionGuard* guard_;
    QMenu menu_;
    std::vector<std::unique_ptr<QtTrayMenuItem>> owned_;
    std::vector<platform::TMenuItem*> items_;
    bool inPopup_ = false;
    std::unique_ptr<QtTrayPopupMenu> kept_;
};

} // namespace quorvik::qt
