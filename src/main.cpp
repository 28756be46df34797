// Wires the real backends to the window logic and runs the event loop.

#include "app/RunningCopyClaim.h"
#include "app/TfrmQuorvik.h"
#include "platform/ExceptionGuard.h"
#include "platform/ThreadedNameServerQueries.h"
#include "platform/crypto/CryptoUserKeyCipher.h"
#include "platform/curl/CurlGlobal.h"
#include "platform/curl/CurlTransport.h"
#include "platform/posix/PosixDialupLink.h"
#include "platform/posix/PosixEnvironment.h"
#include "platform/posix/PosixFileStore.h"
#include "platform/posix/PosixHostFilesWatch.h"
#include "platform/posix/PosixHostNameAddresses.h"
#include "platform/posix/PosixNameServerCalls.h"
#include "platform/posix/PosixProcessProtection.h"
#include "platform/posix/PosixRunningCopy.h"
#include "platform/posix/PosixStartAtLogin.h"
#include "platform/posix/PosixStopSignals.h"
#include "platform/posix/PosixWatchedInterfaces.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtChangeNotifier.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtFolderView.h"
#include "platform/qt/QtMainThread.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtMenus.h"
#include "platform/qt/QtReadableWatch.h"
#include "platform/qt/QtTimerFactory.h"
#include "platform/qt/QtTrayBackend.h"
#include "settings/SettingsLocation.h"
#include "update/UpdateServiceBase.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// A start from the desktop has no terminal to read: the user hears of a copy that does not answer
// in a box, as on Windows, and a start from a terminal reads the line there too, also when no
// display can be had for the box.
int TellOfSilentCopy(int& argc, char** argv, const std::string& settingsPath) {
    const std::string text = quorvik::SilentCopyText(settingsPath);
    std::fprintf(stderr, "%s\n", text.c_str());
    // Made only for this box: a start that reached the copy needs no display at all.
    QApplication boxes(argc, argv);
    quorvik::qt::QtDialogs dialogs(nullptr);
    dialogs.Warning(text, "Quorvik");
    return 1;
}

} // namespace

namespace quorvik {
namespace {

// The Linux backends' parts of the window, in the order they are made: the window and the
// application first, the notification area last, on the window.
struct LinuxParts {
    LinuxParts(platform::ExceptionGuard& guard, qt::QtMainThread& mainThread, const std::string& executable)
        : mainWindow(guard), application(mainWindow, guard), dialogs(&mainWindow), timers(guard),
          changes(guard, interfaces, hostFiles), dialup(interfaces), hostAddresses(interfaces), http(mainThread),
          nameServers(mainThread, std::make_shared<posix::PosixNameServerCalls>()), tray(application),
          menus(tray.Shell(), guard), startAtLogin(posix::PosixStartAtLogin::ForThisUser(executable)) {
        application.SetTitle("Quorvik");
        tray.SetMainWindow(&mainWindow);
    }

    qt::QtMainWindow mainWindow;
    qt::QtApplication application;
    qt::QtDialogs dialogs;
    qt::QtFolderView folders;
    qt::QtClock clock;
    qt::QtTimerFactory timers;
    posix::PosixFileStore files;
    // One view of the interfaces, kept by the kernel's messages, serves both address sources and
    // tells of changes as they happen.
    posix::PosixWatchedInterfaces interfaces;
    posix::PosixHostFilesWatch hostFiles;
    qt::QtChangeNotifier changes;
    posix::PosixDialupLink dialup;
    posix::PosixHostNameAddresses hostAddresses;
    curl::CurlTransport http;
    platform::ThreadedNameServerQueries nameServers;
    crypto::CryptoUserKeyCipher cipher;
    qt::QtTrayBackend tray;
    qt::QtMenus menus;
    posix::PosixStartAtLogin startAtLogin;
};

} // namespace
} // namespace quorvik

int main(int argc, char** argv) {
    using namespace quorvik;
    // First, before any thread is made: from here on a stop signal waits for the event loop.
    posix::PosixStopSignals stopSignals;
    posix::ProtectProcess();
    // Outlives every transport; libcurl itself starts with the first request.
    curl::CurlGlobal curlGlobal;
    posix::PosixEnvironment environment;
    const std::string settingsPath = LocateSettingsFile(environment);

    // One copy per settings file: a second start only brings the running copy's window forward.
    posix::PosixRunningCopy runningCopy(posix::PosixRunningCopy::PrivateFolder());
    const RunningCopyClaim claim = ClaimRunningCopy(runningCopy, settingsPath);
    switch (claim) {
    case RunningCopyClaim::OtherCopyAsked:
        return 0;
    case RunningCopyClaim::OtherCopySilent:
        return TellOfSilentCopy(argc, argv, settingsPath);
    case RunningCopyClaim::ThisIsTheCopy:
    case RunningCopyClaim::Unguarded:
        break;
    }

    QApplication qtApplication(argc, argv);
    // Quorvik takes no command line; Qt's own options are all it reads.

    platform::ExceptionGuard guard;
    qt::QtMainThread mainThread(guard);
    LinuxParts parts(guard, mainThread, environment.ExecutablePath());
    // A later start is answered from the first event loop on, the connection question's among
    // them, so that it does not take this copy for a hung one; the window comes once it is whole.
    LaterStartRequests laterStarts(parts.application, mainThread);
    std::unique_ptr<qt::QtReadableWatch> showRequests;
    if (runningCopy.RequestSocket() >= 0) {
        showRequests = std::make_unique<qt::QtReadableWatch>(runningCopy.RequestSocket(), guard, [&] {
            if (runningCopy.TakeShowRequest()) {
                laterStarts.Taken();
            }
        });
    }

    // A stop signal ends the program as closing the window does, also while start-up's question is
    // up (its nested loop ends, and the main loop is then never entered).
    int stopSignal = 0;
    std::unique_ptr<qt::QtReadableWatch> stopWatch;
    if (stopSignals.Fd() >= 0) {
        stopWatch = std::make_unique<qt::QtReadableWatch>(stopSignals.Fd(), guard, [&] {
            if (const int signal = stopSignals.Take(); signal != 0 && stopSignal == 0) {
                stopSignal = signal;
                // exit, not quit: it also ends the nested loop of a box that is up, where the main
                // loop has not yet begun.
                QCoreApplication::exit(0);
            }
        });
    }

    int status = 0;
    {
        MainWindowServices services =
            ServicesOf(parts.mainWindow.Controls(), parts.tray.Platform(), parts, settingsPath, UpdateServiceBase);
        services.logPath = LogPathBeside(settingsPath, environment.PathSeparators());
        services.settingsFolder = FolderOf(settingsPath, environment.PathSeparators());
        services.publishedSchedule = PublishedScheduleOfTheRun();
        services.closeMainWindow = [&parts] { parts.mainWindow.close(); };
        TfrmQuorvik frmQuorvik(std::move(services));
        if (claim == RunningCopyClaim::Unguarded) {
            frmQuorvik.lstDebug.Append(UnguardedLine(runningCopy));
        }
        laterStarts.WindowIsWhole();
        if (stopSignal == 0) {
            parts.mainWindow.show();
            status = qtApplication.exec();
        }
    }
    return stopSignal != 0 ? posix::ExitStatusAfter(stopSignal) : status;
}
