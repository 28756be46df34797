#include "platform/qt/QtTrayShell.h"

#include "platform/Picture.h"
#include "platform/qt/QtPictures.h"
#include "platform/qt/Utf8.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cstddef>
#include <cstring>

namespace quorvik::qt {

using namespace platform;

QtTrayShell::QtTrayShell(QtTrayWindows& windows) : windows_(windows) {}

QtTrayShell::~QtTrayShell() = default;

std::int32_t QtTrayShell::ShellNotifyIcon(std::uint32_t command, const NOTIFYICONDATAA& data) {
    switch (command) {
    case NIM_ADD:
        return Add(data);
    case NIM_MODIFY:
        return Modify(data);
    case NIM_DELETE:
        return Delete(data);
    default:
        return 0;
    }
}

std::int32_t QtTrayShell::Add(const NOTIFYICONDATAA& data) {
    const IconKey key{data.hWnd, data.uID};
    // Like the Windows shell: no tray to show it in, or an icon of that name already there.
    if (!TrayCanShowIcons() || icons_.contains(key)) {
        return 0;
    }
    Entry entry(std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
    entry.icon = new QSystemTrayIcon(&iconOwner_);
    QObject::connect(entry.icon, &QSystemTrayIcon::activated, entry.icon,
                     [this, key](QSystemTrayIcon::ActivationReason reason) { Activated(key, reason); });
    Apply(entry, data);
    entry.icon->show();
    icons_.emplace(key, std::move(entry));
    return 1;
}

std::int32_t QtTrayShell::Modify(const NOTIFYICONDATAA& data) {
    const auto found = icons_.find({data.hWnd, data.uID});
    if (found == icons_.end()) {
        return 0;
    }
    Apply(found->second, data);
    return 1;
}

std::int32_t QtTrayShell::Delete(const NOTIFYICONDATAA& data) {
    const auto found = icons_.find({data.hWnd, data.uID});
    if (found == icons_.end()) {
        return 0;
    }
    QSystemTrayIcon* icon = found->second.icon;
    icons_.erase(found);
    icon->hide();
    // The delete may come from a handler of this very icon's activation.
    icon->deleteLater();
    return 1;
}

void QtTrayShell::Apply(Entry& entry, const NOTIFYICONDATAA& data) {
    if ((data.uFlags & NIF_ICON) && entry.shownPicture != data.hIcon) {
        entry.icon->setIcon(IconFor(static_cast<Picture>(data.hIcon)));
        entry.shownPicture = data.hIcon;
    }
    if (data.uFlags & NIF_TIP) {
        QString tip = TipText(data);
        if (entry.shownTip != tip) {
            entry.icon->setToolTip(tip);
            entry.shownTip = std::move(tip);
        }
    }
    if (data.uFlags & NIF_MESSAGE) {
        entry.callbackMessage = data.uCallbackMessage;
        entry.routesMessages = true;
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
        windows_.SendMessage(key.first, found->second.callbackMessage, key.second, mouseAction);
    }
}

bool TrayCanShowIcons() {
    return QSystemTrayIcon::isSystemTrayAvailable() ||
           QGuiApplication::platformName().compare(QStringLiteral("xcb"), Qt::CaseInsensitive) == 0;
}

QString TipText(const NOTIFYICONDATAA& data) {
    // An old-size record ends after the first 64 bytes of szTip.
    const std::size_t readable = data.cbSize >= NOTIFYICONDATAA_SIZE ? sizeof data.szTip : 64;
    const void* zero = std::memchr(data.szTip, 0, readable);
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data.szTip) : readable - 1;
    return FromUtf8(std::string_view(data.szTip, length));
}

} // namespace quorvik::qt
