#pragma once

#include "app/FakeWindowEnvironment.h"
#include "settings/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvik::apptest {

// The main window on fakes, with a real settings file in a temporary folder.
class MainWindowFixture : public ::testing::Test, public FakeWindowEnvironment {
protected:
    ~MainWindowFixture() override { window.reset(); }

    std::string SettingsPath() const { return folder.PathOf("quorvik.INI"); }
    void WriteSettings(const std::string& text) const { folder.Write("quorvik.INI", text); }
    std::string SettingsText() const { return testing::ReadWholeFile(SettingsPath()); }
    std::string Read(const std::string& section, const std::string& key, const std::string& fallback = "<none>") {
        return settingsReader.ReadString(section, key, fallback);
    }

    TfrmQuorvik& Start(const std::string& settingsPath = {}) {
        window = std::make_unique<TfrmQuorvik>(
            Services(settingsPath.empty() ? SettingsPath() : settingsPath, "http://update.test:8080"));
        return *window;
    }

    // One second of virtual time.
    void Tick() { clock.Advance(1000); }

    testing::TempFolder folder;
    quorvik::SettingsFile settingsReader{files, folder.PathOf("quorvik.INI")};
    std::unique_ptr<TfrmQuorvik> window;
};

} // namespace quorvik::apptest
