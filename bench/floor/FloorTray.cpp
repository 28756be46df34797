// The least a Qt 6 Widgets tray program with a window can be: a window of three empty tabs, shown
// at start, one notification icon and a one-second timer, so that measuring it gives the cost that
// Quorvik's own work adds to. Built a second time linked with libcurl (quorvik_floor_curl), it
// makes one GET of the URL it is given a second after start, as Quorvik's first tick would, so
// that its memory holds what libcurl and its TLS stack cost once a request has been made.

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#ifdef QUORVIK_FLOOR_WITH_LIBCURL
#include <curl/curl.h>

#include <string>

namespace {

// One plain GET, its reply read and dropped, with libcurl started as Quorvik starts it.
void RequestOnce(const std::string& url) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (CURL* easy = curl_easy_init()) {
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
        curl_easy_setopt(
            easy, CURLOPT_WRITEFUNCTION,
            +[](char*, size_t size, size_t count, void*) -> size_t { return size * count; });
        curl_easy_perform(easy);
        curl_easy_cleanup(easy);
    }
}

} // namespace
#endif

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

#ifdef QUORVIK_FLOOR_WITH_LIBCURL
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        QTimer::singleShot(1000, [url = arguments.at(1).toStdString()] { RequestOnce(url); });
    }
#endif

    return application.exec();
}
