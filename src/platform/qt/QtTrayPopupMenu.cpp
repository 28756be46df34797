#include "platform/qt/QtTrayPopupMenu.h"

#include <QPoint>

namespace quorvik::qt {

QtTrayMenuItem::QtTrayMenuItem(QtTrayPopupMenu& menu, QAction& action, std::function<void()> onClick)
    : menu_(menu), action_(action), onClick_(std::move(onClick)) {}

bool QtTrayMenuItem::Default() const {
    return menu_.Menu().defaultAction() == &action_;
}

bool QtTrayMenuItem::Enabled() const {
    return action_.isEnabled();
}

void QtTrayMenuItem::Click() {
    if (onClick_) {
        onClick_();
    }
}

void QtTrayMenuItem::SetDefault(bool isDefault) {
    QMenu& menu = menu_.Menu();
    if (isDefault) {
        menu.setDefaultAction(&action_);
    } else if (menu.defaultAction() == &action_) {
        menu.setDefaultAction(nullptr);
    }
}

QtTrayPopupMenu::QtTrayPopupMenu(platform::TComponent* owner) : TPopupMenu(owner) {}

QtTrayPopupMenu::~QtTrayPopupMenu() = default;

QtTrayMenuItem& QtTrayPopupMenu::AddItem(const QString& caption, std::function<void()> onClick) {
    QAction* action = menu_.addAction(caption);
    owned_.push_back(std::make_unique<QtTrayMenuItem>(*this, *action, std::move(onClick)));
    items_.push_back(owned_.back().get());
    return *owned_.back();
}

void QtTrayPopupMenu::Popup(int x, int y) {
    QAction* chosen = menu_.exec(QPoint(x, y));
    if (!chosen) {
        return;
    }
    for (const auto& item : owned_) {
        if (&item->Action() == chosen) {
            item->Click();
            return;
        }
    }
}

} // namespace quorvik::qt
