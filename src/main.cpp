// Wires the real backends to the window logic and runs the event loop.

#include "app/TfrmQuorvik.h"
#include "platform/ExceptionGuard.h"
#include "platform/crypto/UserKeyCipher.h"
#include "platform/curl/ondemand/OnDemandTransport.h"
#include "platform/posix/DialupLink.h"
#include "platform/posix/Environment.h"
#include "platform/posix/FileStore.h"
#include "platform/posix/HostFilesWatch.h"
#include "platform/posix/HostNameAddresses.h"
#include "platform/posix/ProcessProtection.h"
#include "platform/posix/WatchedInterfaces.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtChangeNotifier.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtMainThread.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtTimerFactory.h"
#include "platform/qt/QtTrayBackend.h"
#include "settings/SettingsLocation.h"
#include "update/UpdateServiceBase.h"

#include <QApplication>

int main(int argc, char** argv) {
    quorvik::posix::ProtectProcess();
    QApplication qtApplication(argc, argv);
    // Quorvik takes no command line; Qt's own options are all it reads.
    using namespace quorvik;

    platform::ExceptionGuard guard;
    qt::QtMainWindow mainWindow(guard);
    qt::QtApplication application(mainWindow, guard);
    application.SetTitle("Quorvik");

    qt::QtDialogs dialogs(&mainWindow);
    qt::QtClock clock;
    qt::QtTimerFactory timers(guard);
    qt::QtMainThread mainThread(guard);
    posix::FileStore files;
    posix::Environment environment;
    // One view of the interfaces, kept by the kernel's messages, serves both address sources and
    // tells of changes as they happen.
    posix::WatchedInterfaces interfaces;
    posix::HostFilesWatch hostFiles;
    qt::QtChangeNotifier changes(guard, interfaces, hostFiles);
    posix::DialupLink dialup(interfaces);
    posix::HostNameAddresses hostAddresses(interfaces);
    // libcurl and the keyring come with the first request and the first password that is sealed
    // or opened: a run whose hosts are all up to date maps neither.
    curl::OnDemandTransport http(mainThread);
    crypto::UserKeyCipher cipher;
    qt::QtTrayBackend tray(application);
    tray.SetMainWindow(&mainWindow);

    int status = 0;
    {
        TfrmQuorvik frmQuorvik(MainWindowServices{
            .controls = mainWindow.Controls(),
            .application = application,
            .dialogs = dialogs,
            .clock = clock,
            .timers = timers,
            .files = files,
            .cipher = cipher,
            .settingsPath = LocateSettingsFile(environment),
            .dialup = dialup,
            .hostAddresses = hostAddresses,
            .changes = changes,
            .httpTransport = http,
            .tray = tray.Platform(),
            .updateServiceBase = UpdateServiceBase,
        });
        mainWindow.show();
        status = qtApplication.exec();
    }
    return status;
}
