// Every update-cycle tick sets the notification icon's picture again, mostly to the one it shows
// already. On X each new picture is a repaint of the icon's window, so an unchanged one must not
// reach Qt: otherwise an idle quorvik repaints its tray icon once a second.

#include "support/desktop/X11Session.h"

#include "platform/Picture.h"
#include "platform/TrayNotifyIconData.h"
#include "platform/qt/QtTrayShell.h"
#include "platform/qt/QtTrayWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <string_view>

namespace quorvik::test {
namespace {

using namespace qt;

using namespace platform;

// Counts the paint events of the tray icon's own window.
class TrayPaints : public QObject {
public:
    TrayPaints() { qApp->installEventFilter(this); }
    ~TrayPaints() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Paint && target->isWidgetType() &&
            std::string_view(target->metaObject()->className()) == "QSystemTrayIconSys") {
            ++count;
        }
        return false;
    }
};

void Settle() {
    QTest::qWait(300);
}

TEST(TrayIdleRepaint, AnUnchangedPictureIsNotPaintedAgain) {
    if (!test::X11Available()) {
        GTEST_SKIP() << test::X11Why();
    }
    QtTrayWindows windows;
    QtTrayShell shell(windows);
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = windows.OpenMessageWindow([](WindowMessage&) {});
    data.uFlags = kRecordIcon | kRecordTip;
    data.hIcon = static_cast<std::uint32_t>(Picture::TrafficLightGreen);
    std::strcpy(data.szTip, "10.0.0.7");
    ASSERT_TRUE(shell.AddIcon(data));
    TrayPaints paints;
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 5000)) << "the icon was never painted";
    Settle();

    paints.count = 0;
    for (int tick = 0; tick < 5; ++tick) {
        shell.ModifyIcon(data);
        Settle();
    }
    EXPECT_EQ(paints.count, 0) << "ticks that changed nothing repainted the icon";

    data.hIcon = static_cast<std::uint32_t>(Picture::TrafficLightRed);
    shell.ModifyIcon(data);
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 5000)) << "a new picture must still show";
    shell.DeleteIcon(data);
}

} // namespace
} // namespace quorvik::test
