#include "app/HostNameRefusal.h"
#include "app/TfrmQuorvik.h"

#include "platform/SecretText.h"

#include <optional>
#include <string>

namespace quorvik {

namespace {

constexpr const char* kVerifyTitle = "Please Verify";
constexpr const char* kCannotAddTitle = "Cannot Add Host";
constexpr int kMaxEntryLength = 255;

platform::PromptRequest HostNamePrompt() {
    return {"Enter Hostname", "What is the hostname?", "", false, kMaxEntryLength};
}

platform::PromptRequest PasswordPrompt(std::string prefilled) {
    return {"Enter Password", "What is the password?", std::move(prefilled), true, kMaxEntryLength};
}

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// The user asked for the change, so a write that did not happen must not pass for one that did.
std::string NotSavedText(const std::string& whatFailed, const SettingsError& error) {
    return whatFailed + ".\r\r" + error.what();
}

// Asks the user to confirm a change to `host`, which was selected when the command began. The
// question runs a nested event loop, in which the list may change or the user may select another
// entry: the index of `host` when it is confirmed and still the selected entry, or none, so that
// a change goes to the host that the user confirmed, or nowhere.
std::optional<int> ConfirmForSelected(platform::IDialogs& dialogs, const HostListView& hosts, const std::string& host,
                                      const std::string& question) {
    if (dialogs.Question(question, kVerifyTitle) != platform::Answer::Yes) {
        return std::nullopt;
    }
    const int confirmed = hosts.SelectedIndex();
    if (confirmed < 0 || hosts.At(confirmed) != host) {
        return std::nullopt;
    }
    return confirmed;
}

} // namespace

void TfrmQuorvik::cmdAddClick() {
    if (!SettingsFile || !Passwords) {
        return;
    }
    platform::IDialogs& dialogs = services_.dialogs;
    const std::string name = dialogs.Prompt(HostNamePrompt());
    if (name.empty()) {
        return;
    }
    // Refused right after the name, so that nobody types a password for a host that cannot be added.
    if (const std::string refusal = HostNameRefusal(name, lstHosts); !refusal.empty()) {
        dialogs.Information(refusal, kCannotAddTitle);
        return;
    }
    std::string password = dialogs.Prompt(PasswordPrompt(""));
    const WipeOnExit wipePassword(password);
    if (password.empty()) {
        return;
    }
    if (dialogs.Question("Add host " + Quoted(name) + " to the list?", kVerifyTitle) != platform::Answer::Yes) {
        return;
    }
    // The file is written first: a host shows in the lists only once it is really kept.
    try {
        Passwords->Write(name, password);
    } catch (const SettingsError& error) {
        dialogs.Warning(NotSavedText("Host " + Quoted(name) + " was not added", error),
                        std::string(kCannotSaveSettings));
        return;
    }
    Hosts.Add(name);
    // Nobody answers the placeholder service: without a provider the new host is never sent.
    if (Exchange && Exchange->ServiceIsPlaceholder()) {
        OpenHostSettings(name);
    }
}

void TfrmQuorvik::cmdEditClick() {
    if (!SettingsFile || !Passwords) {
        return;
    }
    const int selected = lstHosts.SelectedIndex();
    if (selected < 0) {
        return;
    }
    const std::string host(lstHosts.At(selected));
    // A password that cannot be decrypted here reads as empty, so its protected text is never shown.
    std::string stored = Passwords->Read(host, "").value;
    const WipeOnExit wipeStored(stored);
    platform::IDialogs& dialogs = services_.dialogs;
    platform::PromptRequest prompt = PasswordPrompt(stored);
    const WipeOnExit wipePrefilled(prompt.prefilled);
    std::string answer = dialogs.Prompt(prompt);
    const WipeOnExit wipeAnswer(answer);
    if (answer == stored) {
        return;
    }
    if (!ConfirmForSelected(dialogs, lstHosts, host, "Change the password of host " + Quoted(host) + "?")) {
        return;
    }
    try {
        Passwords->Write(host, answer);
    } catch (const SettingsError& error) {
        dialogs.Warning(NotSavedText("The password of host " + Quoted(host) + " was not changed", error),
                        std::string(kCannotSaveSettings));
        return;
    }
    // A provider answers a wrong password at once, so it is tried now rather than at the next
    // address change; the built-in service's hosts keep their rule of one try for each address.
    if (Exchange && Exchange->HasProvider(host)) {
        UpdateHostNow(host);
    }
}

void TfrmQuorvik::cmdDeleteClick() {
    if (!SettingsFile) {
        return;
    }
    const int selected = lstHosts.SelectedIndex();
    if (selected < 0) {
        return;
    }
    const std::string host(lstHosts.At(selected));
    platform::IDialogs& dialogs = services_.dialogs;
    const std::optional<int> confirmed =
        ConfirmForSelected(dialogs, lstHosts, host, "Really delete host " + Quoted(host) + "?");
    if (!confirmed) {
        return;
    }
    try {
        SettingsFile->EraseSection(host);
    } catch (const SettingsError& error) {
        dialogs.Warning(NotSavedText("Host " + Quoted(host) + " was not deleted", error),
                        std::string(kCannotSaveSettings));
        return;
    }
    // Both lists hold the same names in the same order, so the entry goes from both at once.
    Hosts.RemoveAt(*confirmed);
}

} // namespace quorvik
