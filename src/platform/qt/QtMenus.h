#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/TrayMenu.h"

namespace quorvik::qt {

class QtTrayShell;

// Popup menus on QMenu (QtTrayPopupMenu). A copy of the tray menu, from the same entries, is given
// to the notification area, for a StatusNotifierItem host that shows an icon's menu itself.
class QtMenus : public platform::IMenus {
public:
    QtMenus(QtTrayShell& shell, const platform::ExceptionGuard& guard) : shell_(shell), guard_(guard) {}

    std::unique_ptr<platform::TPopupMenu> CreateTrayMenu(platform::TComponent* owner,
                                                         std::vector<platform::MenuEntry> entries) override;
    std::unique_ptr<platform::TPopupMenu> CreatePopupMenu(platform::TComponent* owner,
                                                          std::vector<platform::MenuEntry> entries) override;

private:
    QtTrayShell& shell_;
    const platform::ExceptionGuard& guard_;
};

} // namespace quorvik::qt
