// The least a Qt 6 Widgets tray program with a window can be: a window of three empty tabs, shown
// at start, one notification icon and a one-second timer, so that measuring it gives the cost that
// Quorvik's own work adds to.

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);

    QTabWidget window;
    for (const QString& caption : {QStringLiteral("Status"), QStringLiteral("Hosts"), QStringLiteral("Debug")}) {
        window.addTab(new QWidget(&window), caption);
    }
    window.setFixedSize(253, 193);
    window.show();

    QPixmap picture(32, 32);
    picture.fill(QColor(0, 160, 0));
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setToolTip(QStringLiteral("10.0.0.7"));
    icon.show();

    // A tick that does what any tray program's tick does at the least: set the tip it already has.
    QTimer tick;
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, &icon, [&icon] { icon.setToolTip(QStringLiteral("10.0.0.7")); });
    tick.start();

    return application.exec();
}
