#pragma once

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
    QAction& Action() const { return action_; }

private:
    QtTrayPopupMenu& menu_;
    QAction& action_;
    std::function<void()> onClick_;
};

// A popup menu on QMenu. The chosen item's click runs after the menu has closed, still inside
// Popup, so that an error in it travels through Quorvik's code and never through Qt's event loop.
class QtTrayPopupMenu : public platform::TPopupMenu {
public:
    explicit QtTrayPopupMenu(platform::TComponent* owner);
    ~QtTrayPopupMenu() override;

    QtTrayMenuItem& AddItem(const QString& caption, std::function<void()> onClick);
    QMenu& Menu() { return menu_; }

    // The menu always opens on the icon's right click.
    bool AutoPopup() const override { return true; }
    // No item's handler asks which component brought the menu up, so it is not kept.
    void SetPopupComponent(platform::TComponent* /*component*/) override {}
    void Popup(int x, int y) override;
    const std::vector<platform::TMenuItem*>* Items() const override { return &items_; }

private:
    QMenu menu_;
    std::vector<std::unique_ptr<QtTrayMenuItem>> owned_;
    std::vector<platform::TMenuItem*> items_;
};

} // namespace quorvik::qt
