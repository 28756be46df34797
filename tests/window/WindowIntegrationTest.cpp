// The whole window as a user meets it, with only the machine's address scripted: the real Qt
// window on the offscreen platform, the real timers, the real libcurl client talking to a
// scripted update service on 127.0.0.1, and a real settings file.

#include "app/TfrmQuorvik.h"
#include "platform/ExceptionGuard.h"
#include "platform/curl/CurlGlobal.h"
#include "platform/curl/CurlTransport.h"
#include "platform/posix/PosixFileStore.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtFolderView.h"
#include "platform/qt/QtMainThread.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtMenus.h"
#include "platform/qt/QtPictures.h"
#include "platform/qt/QtTimerFactory.h"
#include "platform/qt/QtTrayBackend.h"
#include "support/FakeChangeNotifier.h"
#include "support/FakeCipher.h"
#include "support/FakeMenus.h"
#include "support/FakeNameServerQueries.h"
#include "support/ScriptedDialupLink.h"
#include "support/ScriptedHostAddresses.h"
#include "support/ScriptedHttpServer.h"
#include "support/TempFolder.h"
#include "support/qt/QtTestApplication.h"

#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <functional>

namespace quorvik::test {
namespace {

using platform::Picture;
using test::ScriptedHttpServer;
using test::ScriptedReply;
using ::testing::ElementsAre;

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > milliseconds) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

// The real transport, with a look at the window just before each reply is handed over: the
// moment at which the exchange is still in flight.
class ObservedTransport : public platform::IHttpTransport {
public:
    explicit ObservedTransport(platform::IHttpTransport& real) : real_(real) {}
    void Get(platform::HttpRequest request, std::function<void(platform::HttpReply)> done) override {
        real_.Get(std::move(request), [this, done = std::move(done)](platform::HttpReply reply) {
            if (beforeReply) {
                beforeReply();
            }
            done(std::move(reply));
        });
    }
    void Cancel() override { real_.Cancel(); }
    std::function<void()> beforeReply;

private:
    platform::IHttpTransport& real_;
};

TEST(WindowIntegration, AHostGoesRedThenYellowThenGreenAsItsUpdateIsConfirmed) {
    ScriptedHttpServer service({ScriptedReply::Http(200, "OK", "<html><body>1015</body></html>")});

    test::TempFolder folder;
    const std::string settingsPath = folder.PathOf("quorvik.INI");
    folder.Write("quorvik.INI", "[config]\r\nconnection=1\r\n[alpha]\r\npassword=pw\r\n");

    curl::CurlGlobal curlGlobal;
    platform::ExceptionGuard guard;
    qt::QtMainWindow mainWindow(guard);
    qt::QtApplication application(mainWindow, guard);
    qt::QtDialogs dialogs(&mainWindow);
    qt::QtClock clock;
    qt::QtTimerFactory timers(guard);
    qt::QtMainThread mainThread(guard);
    posix::PosixFileStore files;
    test::FakeCipher cipher;
    qt::QtFolderView folders;
    test::ScriptedDialupLink dialup;
    test::ScriptedHostAddresses machine;
    test::FakeChangeNotifier changes;
    test::FakeNameServerQueries nameServers;
    curl::CurlTransport curlTransport(mainThread);
    ObservedTransport http(curlTransport);
    qt::QtTrayBackend tray(application);
    tray.SetMainWindow(&mainWindow);
    qt::QtMenus menus(tray.Shell(), guard);
    test::FakeStartAtLogin startAtLogin;

    // No address yet: the host resolves to nothing but loopback.
    machine.resolver[machine.hostName] = {platform::Ipv4Address{127, 0, 1, 1}};

    struct Parts {
        qt::QtApplication& application;
        qt::QtDialogs& dialogs;
        qt::QtFolderView& folders;
        qt::QtClock& clock;
        qt::QtTimerFactory& timers;
        posix::PosixFileStore& files;
        test::FakeCipher& cipher;
        test::ScriptedDialupLink& dialup;
        test::ScriptedHostAddresses& hostAddresses;
        test::FakeChangeNotifier& changes;
        ObservedTransport& http;
        test::FakeNameServerQueries& nameServers;
        qt::QtMenus& menus;
        test::FakeStartAtLogin& startAtLogin;
    } parts{application, dialogs, folders, clock, timers,      files, cipher,
            dialup,      machine, changes, http,  nameServers, menus, startAtLogin};
    TfrmQuorvik form(ServicesOf(mainWindow.Controls(), tray.Platform(), parts, settingsPath, service.Base()));
    mainWindow.show();
    auto* statusHosts = mainWindow.findChild<QListView*>("lstStatusHosts");
    auto* light = mainWindow.findChild<QLabel*>("imgStatus");
    ASSERT_NE(statusHosts, nullptr);
    ASSERT_NE(light, nullptr);
    auto lightIs = [&](Picture picture) { return form.imgStatus.CurrentPicture() == picture; };

    // The user selects alpha: never tried, so red.
    ASSERT_EQ(statusHosts->model()->rowCount(), 1);
    const QRect row = statusHosts->visualRect(statusHosts->model()->index(0, 0));
    QTest::mouseClick(statusHosts->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(lightIs(Picture::TrafficLightRed));
    EXPECT_EQ(form.txtPointsTo.Text(), "Nothing");

    // The address appears; the next tick starts the update, and while the exchange runs the
    // status refresh shows yellow.
    std::vector<Picture> lightsInFlight;
    http.beforeReply = [&] {
        form.StatusTimerTimer();
        lightsInFlight.push_back(form.imgStatus.CurrentPicture());
    };
    machine.resolver[machine.hostName] = {platform::Ipv4Address{192, 0, 2, 10}};

    ASSERT_TRUE(WaitFor([&] { return lightIs(Picture::TrafficLightGreen); }, 5000));
    EXPECT_THAT(lightsInFlight, ElementsAre(Picture::TrafficLightYellow));
    EXPECT_EQ(form.txtPointsTo.Text(), "192.0.2.10");
    EXPECT_EQ(form.txtCurrentIP.Text(), "192.0.2.10");
    EXPECT_EQ(light->pixmap().toImage(), qt::IconFor(Picture::TrafficLightGreen).pixmap(32, 32).toImage());

    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Requests()[0],
              "GET /cgi-bin/cgi_updateip.exe?username=alpha&password=pw&IPAddress=192.0.2.10 HTTP/1.0\r\n"
              "Host: 127.0.0.1\r\n"
              "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
              "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
              "Content-type: application/x-www-form-urlencoded\r\n"
              "\r\n");
    EXPECT_THAT(folder.Read("quorvik.INI"), ::testing::HasSubstr("pointsto=192.0.2.10\r\n"));

    auto* debug = mainWindow.findChild<QListWidget*>("lstDebug");
    ASSERT_NE(debug, nullptr);
    std::vector<std::string> lines;
    for (int i = 0; i < debug->count(); ++i) {
        lines.push_back(debug->item(i)->text().toStdString());
    }
    EXPECT_THAT(lines, ElementsAre("Updating Host: \"alpha\"", "   Host points to: 192.0.2.10"));

    // The ticks that follow find the same address and the same confirmed state: a selection that
    // the user makes in the address field, to copy it, stays.
    auto* address = mainWindow.findChild<QLineEdit*>("txtCurrentIP");
    ASSERT_NE(address, nullptr);
    address->selectAll();
    QTest::qWait(2200);
    EXPECT_EQ(address->selectedText().toStdString(), "192.0.2.10");

    mainWindow.grab().save(test::ArtifactPath("window-status-green.png"));
}

} // namespace
} // namespace quorvik::test
