#pragma once

#include "support/FakeWindowEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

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

// The main window as a test of the update cycle drives it: the fake service's answers, the
// requests sent, the Debug page's lines and virtual time by the second.
class CycleFixture : public MainWindowFixture {
protected:
    // Moves virtual time on by whole seconds, as the one-second ticks see it.
    void Wait(std::chrono::seconds span) { timers.Advance(std::chrono::milliseconds(span).count()); }

    // The service's reply to the request in flight.
    void Answer(const std::string& body, int status = 200) {
        ASSERT_TRUE(http.Reply(platform::HttpTransportResult::Replied, status, body));
    }
    std::size_t Sent() const { return http.requests.size(); }
    const std::vector<std::string>& Debug() const { return controls.lstDebug.lines; }
    // Gives the host "alpha" a new password through Edit, confirmed.
    void EditPassword(const std::string& password) {
        controls.lstHosts.UserSelect("alpha");
        dialogs.AnswerPrompt(password);
        dialogs.AnswerQuestion(platform::Answer::Yes);
        controls.cmdEdit.Click();
    }
};

} // namespace quorvik::test
