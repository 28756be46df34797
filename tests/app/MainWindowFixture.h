#pragma once

#include "support/FakeWindowEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvik::test {

// The main window on fakes, with a real settings file in a temporary folder.
class MainWindowFixture : public ::testing::Test, public FakeWindowEnvironment {
protected:
    ~MainWindowFixture() override { window.reset(); }

    std::string SettingsPath() const { return folder.PathOf("quorvik.INI"); }
    void WriteSettings(const std::string& text) const { folder.Write("quorvik.INI", text); }
    std::string SettingsText() const { return test::ReadWholeFile(SettingsPath()); }
    std::string Read(const std::string& section, const std::string& key, const std::string& fallback = "<none>") {
        return settingsReader.ReadString(section, key, fallback);
    }

    TfrmQuorvik& Start(const std::string& settingsPath = {}) {
        window = std::make_unique<TfrmQuorvik>(
            Services(settingsPath.empty() ? SettingsPath() : settingsPath, "http://update.test:8080"));
        return *window;
    }

    // One second of virtual time.
    void Tick() { timers.Advance(1000); }

    test::TempFolder folder;
    quorvik::SettingsFile settingsReader{files, folder.PathOf("quorvik.INI"), "\n", &codec};
    std::unique_ptr<TfrmQuorvik> window;
};

} // namespace quorvik::test
