#include "app/HostNameRefusal.h"
#include "app/TfrmQuorvik.h"

#include "platform/SecretText.h"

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
    if (dialogs.Question("Change the password of host " + Quoted(host) + "?", kVerifyTitle) != platform::Answer::Yes) {
        return;
    }
    // The password goes to the host that the user confirmed, or nowhere.
    const int confirmed = lstHosts.SelectedIndex();
    if (confirmed < 0 || lstHosts.At(confirmed) != host) {
        return;
    }
    try {
        Passwords->Write(host, answer);
    } catch (const SettingsError& error) {
        dialogs.Warning(NotSavedText("The password of host " + Quoted(host) + " was not changed", error),
                        std::string(kCannotSaveSettings));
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
    if (dialogs.Question("Really delete host " + Quoted(host) + "?", kVerifyTitle) != platform::Answer::Yes) {
        return;
    }
    // Only the host that the user confirmed is deleted.
    const int confirmed = lstHosts.SelectedIndex();
    if (confirmed < 0 || lstHosts.At(confirmed) != host) {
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
    Hosts.RemoveAt(confirmed);
}

} // namespace quorvik
