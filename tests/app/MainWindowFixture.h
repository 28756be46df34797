#pragma once

#include "address/ScriptedDialupLink.h"
#include "address/ScriptedHostAddresses.h"
#include "app/TfrmQuorvik.h"
#include "fakes/FakeApplication.h"
#include "fakes/FakeCipher.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeWidgets.h"
#include "fakes/ScriptedDialogs.h"
#include "fakes/VirtualClock.h"
#include "platform/posix/FileStore.h"
#include "settings/TempFolder.h"
#include "tray/TrayFakes.h"
#include "update/FakeHttpTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvik::apptest {

// The real file store, with writes that can be made to fail as a read-only or full disk makes them.
class SwitchableFileStore : public platform::IFileStore {
public:
    std::optional<platform::FileStamp> Stat(const std::string& path) override { return real_.Stat(path); }
    std::optional<platform::FileContents> Read(const std::string& path) override { return real_.Read(path); }
    platform::FileStamp Replace(const std::string& path, std::string_view contents) override {
        if (refuseWrites) {
            throw platform::FileStoreError("Read-only file system");
        }
        return real_.Replace(path, contents);
    }
    bool refuseWrites = false;

private:
    posix::FileStore real_;
};

// The main window on fakes: virtual time, scripted boxes, a scripted address source, an HTTP
// transport the test answers, a recording notification area, and a real settings file in a
// temporary folder.
class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture() : trayWindows(journal), trayShell(journal), trayApplication(journal) {
        // Cable/DSL unless a test says otherwise: the host name resolves to what `address` holds.
        hostAddresses.hostName = "quorvik-box";
    }
    ~MainWindowFixture() override { window.reset(); }

    std::string SettingsPath() const { return folder.PathOf("quorvik.INI"); }
    void WriteSettings(const std::string& text) const { folder.Write("quorvik.INI", text); }
    std::string SettingsText() const { return testing::ReadWholeFile(SettingsPath()); }
    std::string Read(const std::string& section, const std::string& key, const std::string& fallback = "<none>") {
        return settingsReader.ReadString(section, key, fallback);
    }

    // The address the machine's host name resolves to from now on ("" for no answer).
    void SetAddress(const std::string& dotted) {
        hostAddresses.resolver.clear();
        if (dotted.empty()) {
            return;
        }
        platform::Ipv4Address ip{};
        unsigned a, b, c, d;
        if (std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4) {
            ip = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
                  static_cast<std::uint8_t>(d)};
        }
        hostAddresses.resolver[hostAddresses.hostName] = {ip};
    }

    TfrmQuorvik& Start() {
        window = std::make_unique<TfrmQuorvik>(MainWindowServices{
            controls.Controls(),
            application,
            dialogs,
            wallClock,
            clock,
            files,
            cipher,
            SettingsPath(),
            dialup,
            hostAddresses,
            http,
            platform::TrayPlatform{trayShell, trayWindows, trayInput, fileVersion, application, trayApplication},
            {},
            "http://update.test:8080",
        });
        return *window;
    }

    // One second of virtual time.
    void Tick() { clock.Advance(1000); }

    testing::TempFolder folder;
    SwitchableFileStore files;
    quorvik::SettingsFile settingsReader{files, folder.PathOf("quorvik.INI")};
    fakes::VirtualClock clock;
    fakes::FakeClock wallClock;
    fakes::FakeControls controls;
    fakes::FakeApplication application;
    fakes::ScriptedDialogs dialogs;
    fakes::FakeCipher cipher;
    fakes::FakeHttpTransport http;
    addresstest::ScriptedDialupLink dialup;
    addresstest::ScriptedHostAddresses hostAddresses;
    traytest::Journal journal;
    traytest::FakeTrayWindows trayWindows;
    traytest::FakeTrayShell trayShell;
    traytest::FakeTrayInput trayInput;
    traytest::FakeFileVersion fileVersion;
    traytest::FakeTrayApplication trayApplication;
    std::unique_ptr<TfrmQuorvik> window;
};

} // namespace quorvik::apptest
