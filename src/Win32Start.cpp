#include "Win32Start.h"

#include "app/RunningCopyClaim.h"
#include "app/TfrmQuorvik.h"
#include "platform/ExceptionGuard.h"
#include "platform/ThreadedNameServerQueries.h"
#include "platform/win32/Win32AnsiCodec.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32ChangeNotifier.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32DialupLink.h"
#include "platform/win32/Win32DpapiCipher.h"
#include "platform/win32/Win32Environment.h"
#include "platform/win32/Win32FileStore.h"
#include "platform/win32/Win32FolderView.h"
#include "platform/win32/Win32HostNameAddresses.h"
#include "platform/win32/Win32HttpTransport.h"
#include "platform/win32/Win32MainThread.h"
#include "platform/win32/Win32MainWindow.h"
#include "platform/win32/Win32NameServerCalls.h"
#include "platform/win32/Win32PopupMenu.h"
#include "platform/win32/Win32RunningCopy.h"
#include "platform/win32/Win32StartAtLogin.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32TimerFactory.h"
#include "platform/win32/Win32TrayBackend.h"
#include "settings/SettingsLocation.h"
#include "update/UpdateServiceBase.h"

#include <windows.h>

#include <memory>

namespace quorvik {

namespace {

// The Windows backends' parts of the window, in the order they are made: the application and the
// window first, the notification area last, on the window. A window that cannot be made throws
// Win32WindowNotMade, and what was made goes again.
struct Win32Parts {
    Win32Parts(platform::ExceptionGuard& guard, const win32::Win32WindowMaker& windows)
        : application(guard, windows), mainWindow(application.Handle(), guard, windows),
          dialogs(mainWindow.Handle(), guard), timers(guard, windows),
          changes(guard, win32::Win32ChangeNotifier::HostsFolder(), windows), http(guard), mainThread(guard, windows),
          nameServers(mainThread, std::make_shared<win32::Win32NameServerCalls>()), tray(application, guard, windows),
          menus(mainWindow.Handle()) {
        application.SetTitle("Quorvik");
        application.SetMainWindow(&mainWindow);
        tray.SetMainWindow(mainWindow.Handle());
    }
    // The application goes after the window: it lets go of the window's events first.
    ~Win32Parts() { application.SetMainWindow(nullptr); }
    Win32Parts(const Win32Parts&) = delete;
    Win32Parts& operator=(const Win32Parts&) = delete;

    win32::Win32Application application;
    win32::Win32MainWindow mainWindow;
    win32::Win32Dialogs dialogs;
    win32::Win32FolderView folders;
    win32::Win32Clock clock;
    win32::Win32TimerFactory timers;
    win32::Win32FileStore files;
    win32::Win32DialupLink dialup;
    win32::Win32HostNameAddresses hostAddresses;
    win32::Win32ChangeNotifier changes;
    win32::Win32HttpTransport http;
    win32::Win32MainThread mainThread;
    platform::ThreadedNameServerQueries nameServers;
    win32::Win32DpapiCipher cipher;
    // As the ANSI profile functions read and write a settings file saved as "Unicode".
    const win32::Win32AnsiCodec settingsCodec;
    win32::Win32TrayBackend tray;
    win32::Win32Menus menus;
    win32::Win32StartAtLogin startAtLogin;
};

} // namespace

int RunQuorvik(const Win32Start& start) {
    platform::ExceptionGuard guard;
    win32::Win32Environment environment;
    const std::string settingsPath = LocateSettingsFile(environment);

    // One copy per settings file: a second start only brings the running copy's window forward.
    win32::Win32RunningCopy runningCopy(guard, start.windows);
    const RunningCopyClaim claim = ClaimRunningCopy(runningCopy, settingsPath);
    switch (claim) {
    case RunningCopyClaim::OtherCopyAsked:
        return 0;
    case RunningCopyClaim::OtherCopySilent:
        MessageBoxW(nullptr, win32::Utf8ToWide(SilentCopyText(settingsPath)).c_str(), L"Quorvik",
                    MB_OK | MB_ICONWARNING);
        return 1;
    case RunningCopyClaim::ThisIsTheCopy:
    case RunningCopyClaim::Unguarded:
        break;
    }

    // Everything made here goes before the user is told, the notification icon among it.
    try {
        Win32Parts parts(guard, start.windows);

        int status = 0;
        {
            MainWindowServices services =
                ServicesOf(parts.mainWindow.Controls(), parts.tray.Platform(), parts, settingsPath, UpdateServiceBase);
            // As the system's own programs write a text file; an existing file keeps its own.
            services.settingsLineEnd = "\r\n";
            services.settingsCodec = &parts.settingsCodec;
            services.logPath = LogPathBeside(settingsPath, environment.PathSeparators());
            services.settingsFolder = FolderOf(settingsPath, environment.PathSeparators());
            // Without the window that brings their answers back, the name servers are not asked.
            if (!parts.mainThread.Usable()) {
                services.nameServers = nullptr;
            }
            services.publishedSchedule = PublishedScheduleOfTheRun();
            // As the window's close button does.
            services.closeMainWindow = [&parts] { SendMessageA(parts.mainWindow.Handle(), WM_CLOSE, 0, 0); };
            TfrmQuorvik frmQuorvik(std::move(services));
            if (claim == RunningCopyClaim::Unguarded) {
                frmQuorvik.lstDebug.Append(UnguardedLine(runningCopy));
            }
            // Taken only now: a request that comes while the connection question is up waits until the
            // window exists as a whole.
            runningCopy.OnShowRequest([&] { ShowForLaterStart(parts.application); });
            status = parts.application.Run();
            runningCopy.OnShowRequest({});
        }
        return status;
    } catch (const win32::Win32WindowNotMade& notMade) {
        start.tellUser(std::string(notMade.what()) + ". Quorvik cannot run without it and ends now.");
        return 1;
    }
}

} // namespace quorvik
