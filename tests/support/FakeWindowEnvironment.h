#pragma once

#include "app/TfrmQuorvik.h"
#include "settings/SettingsLocation.h"
#include "support/FailingFileStore.h"
#include "support/FakeApplication.h"
#include "support/FakeChangeNotifier.h"
#include "support/FakeCipher.h"
#include "support/FakeClock.h"
#include "support/FakeFolderView.h"
#include "support/FakeHttpTransport.h"
#include "support/FakeMenus.h"
#include "support/FakeNameServerQueries.h"
#include "support/FakeWidgets.h"
#include "support/RealFileStore.h"
#include "support/RealTextCodec.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedDialupLink.h"
#include "support/ScriptedHostAddresses.h"
#include "support/TrayFakes.h"
#include "support/VirtualTimers.h"

#include <cstdio>
#include <memory>
#include <string>

namespace quorvik::test {

// Everything the main window needs, on fakes: virtual time, scripted boxes, a scripted address
// source (cable/DSL: the host name resolves to what SetAddress said), an HTTP transport the caller
// answers, a recording notification area, and the real file store.
class FakeWindowEnvironment {
public:
    FakeWindowEnvironment() : trayWindows(journal), trayShell(journal), trayApplication(journal) {}

    MainWindowServices Services(const std::string& settingsPath, const std::string& serviceBase) {
        MainWindowServices services = ServicesOf(
            controls.Controls(),
            platform::TrayPlatform{trayShell, trayWindows, trayInput, fileVersion, application, trayApplication}, *this,
            settingsPath, serviceBase);
        services.settingsCodec = &codec;
        services.logPath = LogPathBeside(settingsPath, "/\\");
        services.settingsFolder = FolderOf(settingsPath, "/\\");
        services.steadyClock = &timers;
        services.utcClock = &timers;
        services.closeMainWindow = [this] { ++mainWindowCloses; };
        return services;
    }

    // The address the machine's host name resolves to from now on ("" for no answer).
    void SetAddress(const std::string& dotted) {
        hostAddresses.resolver.clear();
        unsigned a, b, c, d;
        if (std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4) {
            hostAddresses.resolver[hostAddresses.hostName] = {
                platform::Ipv4Address{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                      static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d)}};
        }
    }

    RealFileStore disk;
    FailingFileStore files{disk};
    RealTextCodec codec;
    VirtualTimers timers;
    FakeClock clock;
    FakeControls controls;
    FakeApplication application;
    ScriptedDialogs dialogs;
    FakeFolderView folders;
    FakeCipher cipher;
    FakeHttpTransport http;
    FakeNameServerQueries nameServers;
    ScriptedDialupLink dialup;
    ScriptedHostAddresses hostAddresses;
    FakeChangeNotifier changes;
    Journal journal;
    FakeTrayWindows trayWindows;
    FakeTrayShell trayShell;
    FakeTrayInput trayInput;
    FakeFileVersion fileVersion;
    FakeTrayApplication trayApplication;
    FakeMenus menus;
    FakeStartAtLogin startAtLogin;
    int mainWindowCloses = 0; // the menu's Exit closes the main window
};

} // namespace quorvik::test
