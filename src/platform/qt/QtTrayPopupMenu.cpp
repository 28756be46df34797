#include "platform/qt/QtTrayPopupMenu.h"

#include <QPoint>

namespace quorvik::qt {

QtTrayMenuItem::QtTrayMenuItem(QtTrayPopupMenu& menu, QAction& action, std::function<void()> onClick)
    : menu_(menu), action_(action), onClick_(std::move(onClick)) {}

bool QtTrayMenuItem::Default() const {
    return menu_.Menu().defaultAction() == &action_;
}

bool QtTrayMenuItem::Enabled() const {
    return enabled_ ? enabled_() : action_.isEnabled();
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

void QtTrayMenuItem::SetChecked(std::function<bool()> checked) {
    checked_ = std::move(checked);
    action_.setCheckable(static_cast<bool>(checked_));
    Refresh();
}

void QtTrayMenuItem::SetEnabledWhen(std::function<bool()> enabled) {
    enabled_ = std::move(enabled);
    Refresh();
}

void QtTrayMenuItem::Refresh() {
    if (checked_) {
        action_.setChecked(checked_());
    }
    if (enabled_) {
        action_.setEnabled(enabled_());
    }
}

QtTrayPopupMenu::QtTrayPopupMenu(platform::TComponent* owner, const platform::ExceptionGuard* guard)
    : TPopupMenu(owner), guard_(guard) {
    // Also when a tray host shows the menu: it opens it through Qt's own platform menu.
    QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] {
        if (guard_) {
            guard_->Run([this] { Refresh(); });
        } else {
            Refresh();
        }
    });
}

QtTrayPopupMenu::~QtTrayPopupMenu() = default;

QtTrayMenuItem& QtTrayPopupMenu::AddItem(const QString& caption, std::function<void()> onClick) {
    QAction* action = menu_.addAction(caption);
    owned_.push_back(std::make_unique<QtTrayMenuItem>(*this, *action, std::move(onClick)));
    QtTrayMenuItem& item = *owned_.back();
    QObject::connect(action, &QAction::triggered, &menu_, [this, &item] { Triggered(item); });
    items_.push_back(&item);
    return item;
}

void QtTrayPopupMenu::AddSeparator() {
    menu_.addSeparator();
}

void QtTrayPopupMenu::Refresh() {
    for (const auto& item : owned_) {
        item->Refresh();
    }
}

void QtTrayPopupMenu::Popup(int x, int y) {
    // Already open, or its copy for a tray host is: Qt's own tray icon opened it for the same
    // click (the chosen item's click then comes through Triggered).
    if (menu_.isVisible() || (kept_ && kept_->Menu().isVisible())) {
        return;
    }
    inPopup_ = true;
    QAction* chosen = nullptr;
    try {
        chosen = menu_.exec(QPoint(x, y));
    } catch (...) {
        inPopup_ = false;
        throw;
    }
    inPopup_ = false;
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

void QtTrayPopupMenu::Triggered(QtTrayMenuItem& item) {
    // Inside Popup the chosen item is clicked once the menu has closed.
    if (inPopup_) {
        return;
    }
    // From the event loop, not from inside the host's call: the click may open a dialog.
    if (guard_) {
        QMetaObject::invokeMethod(
            &menu_, [this, &item] { guard_->Run([&item] { item.Click(); }); }, Qt::QueuedConnection);
    }
}

} // namespace quorvik::qt
