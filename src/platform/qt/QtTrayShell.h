#pragma once

#include "platform/TrayPlatform.h"
#include "platform/qt/QtDesktopNotices.h"
#include "platform/qt/QtTrayGestures.h"
#include "platform/qt/QtTrayWindows.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quorvik::qt {

// The notification area on Qt's tray icon, an XEmbed tray or a StatusNotifierItem host. Each
// record's window and id name one icon; its activations come back to that window as callback
// messages, in the order in which the component expects the mouse actions of each gesture.
class QtTrayShell : public platform::ITrayShell {
public:
    explicit QtTrayShell(QtTrayWindows& windows);
    ~QtTrayShell() override;
    QtTrayShell(const QtTrayShell&) = delete;
    QtTrayShell& operator=(const QtTrayShell&) = delete;

    bool AddIcon(const platform::NOTIFYICONDATAA& data) override;
    void ModifyIcon(const platform::NOTIFYICONDATAA& data) override;
    void DeleteIcon(const platform::NOTIFYICONDATAA& data) override;

    // The menu that a StatusNotifierItem host shows for an icon when it asks for the icon's menu
    // instead of telling of a right click. An XEmbed tray is given none: there a right click comes
    // back as callbacks, and the component opens its menu itself.
    void SetHostMenu(QMenu* menu);

private:
    using IconKey = std::pair<platform::WindowHandle, std::uint32_t>;
    struct Entry {
        explicit Entry(std::chrono::milliseconds doubleClickTime) : gestures(doubleClickTime) {}
        QSystemTrayIcon* icon = nullptr;
        QtTrayGestures gestures;
        std::uint32_t callbackMessage = 0;
        bool routesMessages = false;
        // What the tray shows now. The update cycle modifies the icon every second with the same
        // picture and tip, and Qt would repaint the tray icon for each: only a change goes on.
        std::optional<std::uint32_t> shownPicture;
        std::optional<QString> shownTip;
    };

    void Apply(Entry& entry, const platform::NOTIFYICONDATAA& data);
    void Activated(IconKey key, QSystemTrayIcon::ActivationReason reason);

    // Whether Qt shows the icons through a StatusNotifierItem host, found as Qt finds it, once.
    bool IconsGoToHost();
    void GiveHostMenu(Entry& entry);

    QtTrayWindows& windows_;
    QPointer<QMenu> hostMenu_;
    std::optional<bool> iconsGoToHost_;
    QtDesktopNotices notices_;
    // Parent of every icon, so that icons whose deletion is still pending go with the shell.
    QObject iconOwner_;
    std::map<IconKey, Entry> icons_;
};

// Whether a StatusNotifierItem host is registered on the session bus, which is when Qt shows tray
// icons through one rather than on an XEmbed tray.
bool StatusNotifierHostRegistered();

// Whether an icon shown now can reach the user: there is a tray, or, on X11, one may still come
// (Qt watches for an XEmbed tray and docks the icon as soon as one starts, as when the panel
// starts after Quorvik at login).
bool TrayCanShowIcons();

// The record's tip: its bytes up to the zero, within the part of szTip that cbSize covers,
// read as UTF-8.
QString TipText(const platform::NOTIFYICONDATAA& data);
// The record's balloon title and text, read as UTF-8 up to their zero bytes.
QString InfoTitleText(const platform::NOTIFYICONDATAA& data);
QString InfoText(const platform::NOTIFYICONDATAA& data);

} // namespace quorvik::qt
