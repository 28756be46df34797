#include "platform/qt/QtMenus.h"

#include "platform/qt/QtTrayPopupMenu.h"
#include "platform/qt/QtTrayShell.h"
#include "platform/qt/QtUtf8.h"

namespace quorvik::qt {

std::unique_ptr<platform::TPopupMenu> QtMenus::CreateTrayMenu(platform::TComponent* owner,
                                                              std::vector<platform::MenuEntry> entries) {
    // A copy of its own for the host: Qt gives the host's menu a platform menu on the session bus,
    // and the component's menu opens at the cursor as a plain menu.
    std::unique_ptr<platform::TPopupMenu> hostCopy = CreatePopupMenu(nullptr, entries);
    std::unique_ptr<platform::TPopupMenu> menu = CreatePopupMenu(owner, std::move(entries));
    auto& qtMenu = static_cast<QtTrayPopupMenu&>(*menu);
    shell_.SetHostMenu(&static_cast<QtTrayPopupMenu&>(*hostCopy).Menu());
    qtMenu.Keep(std::unique_ptr<QtTrayPopupMenu>(static_cast<QtTrayPopupMenu*>(hostCopy.release())));
    return menu;
}

std::unique_ptr<platform::TPopupMenu> QtMenus::CreatePopupMenu(platform::TComponent* owner,
                                                               std::vector<platform::MenuEntry> entries) {
    auto menu = std::make_unique<QtTrayPopupMenu>(owner, &guard_);
    for (platform::MenuEntry& entry : entries) {
        if (entry.IsSeparator()) {
            menu->AddSeparator();
            continue;
        }
        QtTrayMenuItem& item = menu->AddItem(FromUtf8(entry.caption), std::move(entry.onClick));
        item.SetDefault(entry.isDefault);
        if (entry.checked) {
            item.SetChecked(std::move(entry.checked));
        }
        if (entry.enabled) {
            item.SetEnabledWhen(std::move(entry.enabled));
        }
    }
    return menu;
}

} // namespace quorvik::qt
