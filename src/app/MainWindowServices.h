#pragma once

#include "platform/Application.h"
#include "platform/ChangeNotifier.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/DialupLink.h"
#include "platform/FolderView.h"
#include "platform/HostAddresses.h"
#include "platform/HttpTransport.h"
#include "platform/MainWindowControls.h"
#include "platform/NameServerQueries.h"
#include "platform/StartAtLogin.h"
#include "platform/SteadyClock.h"
#include "platform/Timer.h"
#include "platform/TrayMenu.h"
#include "platform/TrayPlatform.h"
#include "platform/UtcClock.h"
#include "update/HttpClient.h"
#include "update/PublishedCheck.h"

#include <functional>
#include <string>
#include <utility>

namespace quorvik {

namespace platform {
class IFileStore;
class ISecretCipher;
class ITextCodec;
} // namespace platform

// Everything the main window needs of the platform, handed in by the entry point (real backends)
// or by a test (fakes).
struct MainWindowServices {
    platform::MainWindowControls controls;
    platform::IApplication& application;
    platform::IDialogs& dialogs;
    // Opens the settings file's folder for the Settings dialog.
    platform::IFolderView& folders;
    platform::IClock& clock;
    platform::ITimerFactory& timers;
    platform::IFileStore& files;
    platform::ISecretCipher& cipher;
    std::string settingsPath;
    // How the lines of a settings file that the program creates end: as the system's own programs
    // write them.
    std::string settingsLineEnd = "\n";
    // How the program's texts convert to UTF-16, for a settings file saved in it; none where they
    // are UTF-8.
    const platform::ITextCodec* settingsCodec = nullptr;
    // Where the Debug page's lines go as well with [config] log=1: beside the settings file
    // (LogPathBeside); empty: nowhere.
    std::string logPath{};
    // The folder that holds the settings file (FolderOf), which the Settings dialog opens; empty:
    // it offers none.
    std::string settingsFolder{};
    platform::IDialupLink& dialup;
    platform::IHostAddresses& hostAddresses;
    // Tells of interface and host-file changes as they happen, so that they need not wait for a tick.
    platform::IChangeNotifier& changes;
    platform::IHttpTransport& httpTransport;
    platform::TrayPlatform tray;
    HttpClientTimeouts httpTimeouts{};
    // The update service; the build's address unless a test points it elsewhere.
    std::string updateServiceBase;
    // Measures the waits before a host is tried again; the system's steady clock unless a test
    // gives virtual time.
    const platform::ISteadyClock* steadyClock = nullptr;
    // Reads a service's Retry-After date when its reply has no Date line; the system's clock unless
    // a test gives its own.
    const platform::IUtcClock* utcClock = nullptr;
    // Asks the name servers of the hosts set up with "verify=1" whether they answer a confirmed
    // address; none: they are not asked.
    platform::INameServerQueries* nameServers = nullptr;
    // When they are asked; a test shortens the hour.
    PublishedSchedule publishedSchedule{};
    // Makes the notification icon's menu and the host lists' context menus; none: no menus.
    platform::IMenus* menus = nullptr;
    // The tray menu's Start at Login; none: the menu has no such item.
    platform::IStartAtLogin* startAtLogin = nullptr;
    // Closes the main window as its close button does, which ends the program: the menu's Exit.
    std::function<void()> closeMainWindow{};
};

// The services from one wiring's parts, written once for the entry points and the tests' windows
// alike: `parts` holds the parts that every wiring gives, each under the name the services give it
// (application, dialogs, folders, clock, timers, files, cipher, dialup, hostAddresses, changes, http,
// menus, startAtLogin). What
// only some wirings set (the line end, a codec, time-outs, a test's clocks) each sets on the result.
template <typename Parts>
MainWindowServices ServicesOf(platform::MainWindowControls controls, platform::TrayPlatform tray, Parts& parts,
                              std::string settingsPath, std::string updateServiceBase) {
    return MainWindowServices{
        .controls = controls,
        .application = parts.application,
        .dialogs = parts.dialogs,
        .folders = parts.folders,
        .clock = parts.clock,
        .timers = parts.timers,
        .files = parts.files,
        .cipher = parts.cipher,
        .settingsPath = std::move(settingsPath),
        .dialup = parts.dialup,
        .hostAddresses = parts.hostAddresses,
        .changes = parts.changes,
        .httpTransport = parts.http,
        .tray = tray,
        .updateServiceBase = std::move(updateServiceBase),
        .nameServers = &parts.nameServers,
        .menus = &parts.menus,
        .startAtLogin = &parts.startAtLogin,
    };
}

} // namespace quorvik
