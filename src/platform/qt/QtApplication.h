#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/GuardedApplication.h"

#include <QObject>

#include <memory>

class QWidget;

namespace quorvik::qt {

class QtX11SkipTaskbar;

// The application object over the main window. It reports the application's activation and idle moments,
// and takes the window out of sight: into the notification area when the desktop has one,
// otherwise to an ordinary taskbar entry, so that it can never become unreachable.
class QtApplication : public QObject, public platform::GuardedApplication {
    Q_OBJECT
public:
    // Call on the user-interface thread, after the application object and the window exist.
    QtApplication(QWidget& mainWindow, platform::ExceptionGuard& guard);
    ~QtApplication() override;

    void SetTitle(const std::string& title) override;
    void Minimize() override;
    void Restore() override;
    void BringToFront() override;
    void HideTaskbarEntry() override;
    void ProcessMessages() override;
    void SetOnActivate(std::function<void()> handler) override { onActivate_ = std::move(handler); }
    void SetOnIdle(std::function<void()> handler) override { onIdle_ = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OutOfSight() const;
    void OnWindowStateChange();
    void OnShow();

    QWidget& window_;
    platform::ExceptionGuard& guard_;
    std::unique_ptr<QtX11SkipTaskbar> skipTaskbar_; // null off X11
    std::function<void()> onActivate_;
    std::function<void()> onIdle_;
    bool shownBefore_ = false;
    bool minimizeOnFirstShow_ = false;
    // Once asked, every later mapping of the window keeps off the taskbar.
    bool skipTaskbarWanted_ = false;
    // Whether the current mapping (or unmapped spell) has been dealt with, so idle calls are cheap.
    bool skipTaskbarSettled_ = false;
};

} // namespace quorvik::qt
