#include "platform/qt/QtTrayShell.h"

#include "platform/Picture.h"
#include "platform/qt/QtPictures.h"
#include "platform/qt/QtUtf8.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QGuiApplication>
#include <QStyleHints>

#include <cstddef>
#include <cstring>

namespace quorvik::qt {

using namespace platform;

QtTrayShell::QtTrayShell(QtTrayWindows& windows) : windows_(windows) {}

QtTrayShell::~QtTrayShell() = default;

bool QtTrayShell::AddIcon(const NOTIFYICONDATAA& data) {
    const IconKey key{data.hWnd, data.uID};
    // Refused: no tray to show it in, or an icon of that name already there.
    if (!TrayCanShowIcons() || icons_.contains(key)) {
        return false;
    }
    Entry entry(std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
    entry.icon = new QSystemTrayIcon(&iconOwner_);
    QObject::connect(entry.icon, &QSystemTrayIcon::activated, entry.icon,
                     [this, key](QSystemTrayIcon::ActivationReason reason) { Activated(key, reason); });
    Apply(entry, data);
    GiveHostMenu(entry);
    entry.icon->show();
    icons_.emplace(key, std::move(entry));
    return true;
}

void QtTrayShell::ModifyIcon(const NOTIFYICONDATAA& data) {
    const auto found = icons_.find({data.hWnd, data.uID});
    if (found != icons_.end()) {
        Apply(found->second, data);
    }
}

void QtTrayShell::DeleteIcon(const NOTIFYICONDATAA& data) {
    const auto found = icons_.find({data.hWnd, data.uID});
    if (found == icons_.end()) {
        return;
    }
    QSystemTrayIcon* icon = found->second.icon;
    icons_.erase(found);
    icon->hide();
    // The delete may come from a handler of this very icon's activation.
    icon->deleteLater();
}

void QtTrayShell::SetHostMenu(QMenu* menu) {
    hostMenu_ = menu;
    for (auto& [key, entry] : icons_) {
        GiveHostMenu(entry);
    }
}

bool QtTrayShell::IconsGoToHost() {
    // Qt itself looks once per run, when its first tray icon is made.
    if (!iconsGoToHost_) {
        iconsGoToHost_ = StatusNotifierHostRegistered();
    }
    return *iconsGoToHost_;
}

void QtTrayShell::GiveHostMenu(Entry& entry) {
    if (hostMenu_ && IconsGoToHost()) {
        entry.icon->setContextMenu(hostMenu_);
    }
}

void QtTrayShell::Apply(Entry& entry, const NOTIFYICONDATAA& data) {
    if ((data.uFlags & kRecordIcon) && entry.shownPicture != data.hIcon) {
        entry.icon->setIcon(IconFor(static_cast<Picture>(data.hIcon)));
        entry.shownPicture = data.hIcon;
    }
    if (data.uFlags & kRecordTip) {
        QString tip = TipText(data);
        if (entry.shownTip != tip) {
            entry.icon->setToolTip(tip);
            entry.shownTip = std::move(tip);
        }
    }
    if (data.uFlags & kRecordMessage) {
        entry.callbackMessage = data.uCallbackMessage;
        entry.routesMessages = true;
    }
    // A balloon is read from a full-size record only, as the Windows shell reads it.
    if ((data.uFlags & kRecordInfo) && data.cbSize >= kFullRecordSize) {
        notices_.Show(InfoTitleText(data), InfoText(data), data.dwInfoFlags == kInfoIconWarning, entry.icon);
    }
}

void QtTrayShell::Activated(IconKey key, QSystemTrayIcon::ActivationReason reason) {
    auto found = icons_.find(key);
    if (found == icons_.end()) {
        return;
    }
    const std::vector<std::int32_t> callbacks =
        found->second.gestures.CallbacksFor(reason, CurrentActivationSource(reason), QtTrayGestures::Clock::now());
    for (const std::int32_t mouseAction : callbacks) {
        // Looked up for every callback: a handler of the first may already have deleted the icon.
        found = icons_.find(key);
        if (found == icons_.end() || !found->second.routesMessages) {
            return;
        }
        windows_.Deliver(key.first, {found->second.callbackMessage, key.second, mouseAction, 0});
    }
}

bool StatusNotifierHostRegistered() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.kde.StatusNotifierWatcher"), bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

bool TrayCanShowIcons() {
    return QSystemTrayIcon::isSystemTrayAvailable() ||
           QGuiApplication::platformName().compare(QStringLiteral("xcb"), Qt::CaseInsensitive) == 0;
}

QString TipText(const NOTIFYICONDATAA& data) {
    // An old-size record ends after the first 64 bytes of szTip.
    const std::size_t readable = data.cbSize >= kFullRecordSize ? sizeof data.szTip : kOldRecordTipSize;
    const void* zero = std::memchr(data.szTip, 0, readable);
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data.szTip) : readable - 1;
    return FromUtf8(std::string_view(data.szTip, length));
}

namespace {

QString ZeroEnded(const char* field, std::size_t size) {
    const void* zero = std::memchr(field, 0, size);
    return FromUtf8(
        std::string_view(field, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size - 1));
}

} // namespace

QString InfoTitleText(const NOTIFYICONDATAA& data) {
    return ZeroEnded(data.szInfoTitle, sizeof data.szInfoTitle);
}

QString InfoText(const NOTIFYICONDATAA& data) {
    return ZeroEnded(data.szInfo, sizeof data.szInfo);
}

} // namespace quorvik::qt
