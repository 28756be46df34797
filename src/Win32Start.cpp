#include "Win32Start.h"

#include "app/RunningCopyClaim.h"
#include "app/TfrmQuorvik.h"
#include "platform/ExceptionGuard.h"
#include "platform/win32/Win32AnsiCodec.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32ChangeNotifier.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32DialupLink.h"
#include "platform/win32/Win32DpapiCipher.h"
#include "platform/win32/Win32Environment.h"
#include "platform/win32/Win32FileStore.h"
#include "platform/win32/Win32HostNameAddresses.h"
#include "platform/win32/Win32HttpTransport.h"
#include "platform/win32/Win32MainWindow.h"
#include "platform/win32/Win32RunningCopy.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32TimerFactory.h"
#include "platform/win32/Win32TrayBackend.h"
#include "settings/SettingsLocation.h"
#include "update/UpdateServiceBase.h"

#include <windows.h>

namespace quorvik {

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
        win32::Win32Application application(guard, start.windows);
        application.SetTitle("Quorvik");
        win32::Win32MainWindow mainWindow(application.Handle(), guard, start.windows);
        application.SetMainWindow(&mainWindow);

        win32::Win32Dialogs dialogs(mainWindow.Handle(), guard);
        win32::Win32Clock clock;
        win32::Win32TimerFactory timers(guard, start.windows);
        win32::Win32FileStore files;
        win32::Win32DialupLink dialup;
        win32::Win32HostNameAddresses hostAddresses;
        win32::Win32ChangeNotifier changes(guard, win32::Win32ChangeNotifier::HostsFolder(), start.windows);
        win32::Win32HttpTransport http(guard);
        win32::Win32DpapiCipher cipher;
        // As the ANSI profile functions read and write a settings file saved as "Unicode".
        const win32::Win32AnsiCodec settingsCodec;
        win32::Win32TrayBackend tray(application, guard, start.windows);
        tray.SetMainWindow(mainWindow.Handle());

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
                .settingsPath = settingsPath,
                // As the system's own programs write a text file; an existing file keeps its own.
                .settingsLineEnd = "\r\n",
                .settingsCodec = &settingsCodec,
                .logPath = LogPathBeside(settingsPath, environment.PathSeparators()),
                .dialup = dialup,
                .hostAddresses = hostAddresses,
                .changes = changes,
                .httpTransport = http,
                .tray = tray.Platform(),
                .httpTimeouts = {},
                .updateServiceBase = UpdateServiceBase,
            });
            if (claim == RunningCopyClaim::Unguarded) {
                frmQuorvik.lstDebug.Append(UnguardedLine(runningCopy));
            }
            // Taken only now: a request that comes while the connection question is up waits until the
            // window exists as a whole.
            runningCopy.OnShowRequest([&] { ShowForLaterStart(application); });
            status = application.Run();
            runningCopy.OnShowRequest({});
        }
        return status;
    } catch (const win32::Win32WindowNotMade& notMade) {
        start.tellUser(std::string(notMade.what()) + ". Quorvik cannot run without it and ends now.");
        return 1;
    }
}

} // namespace quorvik
