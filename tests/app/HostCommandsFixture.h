#pragma once

// The Hosts page's buttons on scripted boxes and a real settings file: what the host command
// tests share, so that the ones that need POSIX can live in a Linux-only program of their own.

#include "MainWindowFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvik::test {

// One step of a command's dialogue: OK with a text, Cancel, or an answer to the question box.
struct Step {
    std::optional<std::string> okText;      // no value: Cancel
    std::optional<platform::Answer> answer; // a value: this step answers the question box
};
inline Step Ok(std::string text) {
    return {std::move(text), std::nullopt};
}
inline Step Cancel() {
    return {std::nullopt, std::nullopt};
}
inline Step Reply(platform::Answer answer) {
    return {std::nullopt, answer};
}

class HostCommands : public MainWindowFixture {
protected:
    void StartWith(const std::string& hosts) {
        WriteSettings("[config]\nconnection=1\n" + hosts);
        Start();
    }
    // A fresh window on this file, for the next case of a table.
    void Restart(const std::string& fileText) {
        window.reset();
        controls = {};
        dialogs = {};
        http = {};
        WriteSettings(fileText);
        Start();
    }
    void Script(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            if (step.answer) {
                dialogs.AnswerQuestion(*step.answer);
            } else if (step.okText) {
                dialogs.AnswerPrompt(*step.okText);
            } else {
                dialogs.CancelPrompt();
            }
        }
    }
    // The "password" value as the file holds it when protected by the test's cipher.
    std::string Sealed(const std::string& password) {
        return "qvk1:" + cipher.Seal(password, "quorvik-password-v1").value();
    }
    PasswordStore::Result StoredPassword(const std::string& host) { return window->Passwords->Read(host, "<none>"); }
    std::vector<std::string> Kinds() const {
        std::vector<std::string> kinds;
        for (const auto& box : dialogs.shown) {
            kinds.push_back(box.kind);
        }
        return kinds;
    }
    void ExpectListsAre(const std::vector<std::string>& names) {
        EXPECT_THAT(controls.lstHosts.Items(), ::testing::ElementsAreArray(names));
        EXPECT_THAT(controls.lstStatusHosts.Items(), ::testing::ElementsAreArray(names));
    }
};

} // namespace quorvik::test
