/*
 * Runs the dialog that edits one host's section of the settings file. The constructor reads the
 * stored protocol and secrets, BuildRequest turns them and the provider's row into fields, and
 * Changed describes the fields anew when a choice moves. OK and Test share one path: Collect turns
 * the form into the values that the section would hold, and Problem judges them. Accept then
 * writes only the differences that Edits finds, while Test hands the values to the caller and
 * saves nothing.
 */
#include "app/HostSettingsForm.h"

#include "platform/AsciiText.h"
#include "platform/FormDialog.h"
#include "platform/SecretText.h"
#include "settings/SettingsKeys.h"
#include "update/protocols/ProtocolTable.h"
#include "update/protocols/ProviderSetups.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvik {

namespace {

using platform::FieldKind;
using platform::FormField;
using platform::IForm;

// Both bounds also stand as figures in Problem's message, which has to change along with them.
constexpr int kRefreshLeast = 1;
constexpr int kRefreshMost = 36500;

// The families a host is updated for, as the pick list names them, with the "ipv6" values.
struct Families {
    std::string_view words;
    std::string_view value; // empty: no "ipv6" key
};
// The first entry doubles as the fallback for a stored value that matches none, so its place
// matters beyond the order of the pick list.
constexpr Families kFamilies[] = {
    {"IPv4 only", ""},
    {"IPv4 and IPv6", "yes"},
    {"IPv6 only", "only"},
};

// Stored text matches in any letter case, so "ONLY" gives "IPv6 only"; an absent key is read as
// empty text and matches the first entry.
std::string_view FamiliesWords(std::string_view value) {
    for (const Families& families : kFamilies) {
        if (ascii::EqualIgnoringCase(families.value, value)) {
            return families.words;
        }
    }
    return kFamilies[0].words; // "no" and any value that cannot be used send IPv4 alone
}

std::vector<std::string> FamiliesChoices() {
    std::vector<std::string> choices;
    for (const Families& families : kFamilies) {
        choices.emplace_back(families.words);
    }
    return choices;
}

// The way back from FamiliesWords. The match is exact, since the words come from the pick list
// itself; unknown words give an empty value, the same as IPv4 alone.
std::string_view FamiliesValue(std::string_view words) {
    for (const Families& families : kFamilies) {
        if (families.words == words) {
            return families.value;
        }
    }
    return {};
}

// A label as a sentence may name it: without the "&" that marks its access key.
std::string Plain(std::string_view label) {
    std::string plain;
    for (std::size_t i = 0; i < label.size(); ++i) {
        // The character after an "&" is taken as it is, so "&Password" gives "Password" and "A &&
        // B" gives "A & B"; a lone "&" at the very end is kept.
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
        }
        plain += label[i];
    }
    return plain;
}

// "Password" as it stands inside a sentence ("password"); a word in capitals ("API token") stays.
std::string InSentence(std::string_view label) {
    std::string word = Plain(label);
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (word.size() > 1 && upper(word[0]) && !upper(word[1])) {
        word[0] = ascii::ToLower(word[0]);
    }
    return word;
}

// Puts the access key's mark into the word "Confirm" itself: 'f' gives "Con&firm password" and 'm'
// gives "Confir&m password". The key must be a letter of "Confirm" in the same case, or find
// returns npos and insert throws.
std::string ConfirmLabel(std::string_view label, char accessKey) {
    std::string confirm = "Confirm ";
    confirm.insert(confirm.find(accessKey), "&");
    return confirm + InSentence(label);
}

std::string ShowLabel(std::string_view label) {
    return "S&how " + InSentence(label);
}

// The pick list, in the table's order.
std::vector<std::string> ProviderNames() {
    std::vector<std::string> names;
    for (const ProviderSetup& setup : ProviderSetups()) {
        names.emplace_back(setup.name);
    }
    return names;
}

// An unknown name gives the first row, so the table must never be empty. Callers keep the
// reference, and opened_ keeps a pointer of the same kind, so the rows must outlive the dialog.
const ProviderSetup& SetupNamed(std::string_view name) {
    for (const ProviderSetup& setup : ProviderSetups()) {
        if (setup.name == name) {
            return setup;
        }
    }
    return ProviderSetups().front();
}

// The keys that a field of the dialog stands for, with the row's field.
struct AskedKey {
    std::string_view id;
    std::string_view key;
    SetupField ProviderSetup::*field;
};
constexpr AskedKey kTextKeys[] = {
    {"server", keys::kServer, &ProviderSetup::server},
    {"login", keys::kLogin, &ProviderSetup::login},
    {"zone", keys::kZone, &ProviderSetup::zone},
    {"success", keys::kSuccess, &ProviderSetup::success},
};

class HostSettingsDialog {
public:
    HostSettingsDialog(const HostSettingsParts& parts, const std::string& host) : parts_(parts), host_(host) {
        storedProtocol_ = parts_.settings.ReadString(host_, keys::kProtocol, "");
        const ProviderSetup* stored = SetupFor(storedProtocol_);
        // A value that names no provider sends the built-in request, and so reads as the built-in one.
        opened_ = stored ? stored : &ProviderSetups().front();
        // Read as Edit reads it: a secret that this machine cannot decrypt comes back empty, so the
        // dialog never holds its protected text.
        storedSecret_ = parts_.passwords.Read(host_, "").value;
        storedSecret6_ = parts_.passwords.ReadKey(host_, keys::kPassword6, "").value;
    }
    // The request's fields hold further copies of both secrets, so they are wiped as well as the
    // stored ones, whichever way the dialog ended.
    ~HostSettingsDialog() {
        WipeSecret(storedSecret_);
        WipeSecret(storedSecret6_);
        for (FormField& field : request_.fields) {
            WipeSecret(field.text);
        }
    }
    HostSettingsDialog(const HostSettingsDialog&) = delete;
    HostSettingsDialog& operator=(const HostSettingsDialog&) = delete;

    bool Run() {
        BuildRequest();
        platform::FormHandlers handlers;
        handlers.onChange = [this](IForm& form, const std::string& id) { Changed(form, id); };
        handlers.onButton = [this](IForm& form, const std::string& id) {
            if (id == "test") {
                Test(form);
            }
        };
        handlers.onAccept = [this](IForm& form) { return Accept(form); };
        const platform::FormResult result = parts_.dialogs.Form(request_, handlers);
        // The form is gone: a test still under way must tell it nothing more.
        testView_->form = nullptr;
        // testStarted_ stays set once a test has begun, so the cancel also comes after a test that
        // has finished by itself.
        if (testStarted_ && parts_.cancelTest) {
            parts_.cancelTest();
        }
        return result == platform::FormResult::Accepted;
    }

private:
    // What a test's words reach while the dialog is open.
    struct TestView {
        IForm* form = nullptr;
    };

    void BuildRequest() {
        const ProviderSetup& row = *opened_;
        request_.title = "Host Settings";
        request_.buttons = {{"test", "&Test"}};
        const std::string_view families = FamiliesWords(parts_.settings.ReadString(host_, keys::kIpv6, ""));
        std::vector<FormField>& fields = request_.fields;
        // The reference points into the vector, and the next add may move the elements: each field
        // has to be finished before another one is added.
        const auto add = [&fields](std::string id, FieldKind kind, std::string text) -> FormField& {
            FormField& field = fields.emplace_back();
            field.id = std::move(id);
            field.kind = kind;
            field.text = std::move(text);
            return field;
        };
        FormField& provider = add("provider", FieldKind::Choice, std::string(row.name));
        provider.label = "Pro&vider";
        provider.choices = ProviderNames();
        provider.hint = "Who updates this host's address, and so which of the settings below it needs";
        add("host", FieldKind::Note, host_).label = "Host &name";
        for (const AskedKey& asked : kTextKeys) {
            add(std::string(asked.id), FieldKind::Text, parts_.settings.ReadString(host_, asked.key, "")).maxLength =
                asked.id == "server" ? 1024 : 255;
        }
        add("secret", FieldKind::Secret, storedSecret_);
        // The confirmation starts out equal to the secret, so a dialog in which no secret is
        // touched passes the comparison in Problem.
        add("secret2", FieldKind::Secret, storedSecret_);
        add("show", FieldKind::Check, "0");
        FormField& ipv6 = add("ipv6", FieldKind::Choice, std::string(families));
        ipv6.label = "IPv&6";
        ipv6.choices = FamiliesChoices();
        ipv6.hint = "Which of the machine's addresses the provider is sent";
        add("secret6", FieldKind::Secret, storedSecret6_);
        add("secret6b", FieldKind::Secret, storedSecret6_);
        FormField& refresh = add("refresh", FieldKind::Text, parts_.settings.ReadString(host_, keys::kRefresh, ""));
        refresh.label = "&Refresh (days)";
        // Five characters are just enough for 36500, the highest number of days allowed.
        refresh.maxLength = 5;
        refresh.hint = "After how many days without a change the address is sent again, for a provider that lets a "
                       "host expire; empty: never";
        for (FormField& field : fields) {
            Describe(field, row, families);
        }
    }

    // The field as the row asks for it: its label, hint and whether it shows.
    void Describe(FormField& field, const ProviderSetup& row, std::string_view families) const {
        const bool shown = showSecret_;
        const bool asks6 = Asks6(row, families);
        for (const AskedKey& asked : kTextKeys) {
            if (field.id == asked.id) {
                const SetupField& setup = row.*asked.field;
                field.label = std::string(setup.label);
                field.hint = std::string(setup.hint);
                field.visible = setup.Asked();
                return;
            }
        }
        if (field.id == "secret") {
            field.label = std::string(row.secret.label);
            field.hint = std::string(row.secret.hint);
            field.visible = row.secret.Asked();
        } else if (field.id == "secret2") {
            field.label = ConfirmLabel(row.secret.label, 'f');
            field.hint = "The same again, so that a typing error shows";
            field.visible = row.secret.Asked() && !shown;
        } else if (field.id == "show") {
            field.label = ShowLabel(row.secret.label);
            field.hint = "Shows what is typed instead of asking for it twice";
            field.visible = row.secret.Asked();
        } else if (field.id == "ipv6") {
            field.visible = row.ipv6;
        } else if (field.id == "secret6") {
            field.label = std::string(row.secret6.label);
            field.hint = std::string(row.secret6.hint);
            field.visible = asks6;
        } else if (field.id == "secret6b") {
            field.label = ConfirmLabel(row.secret6.label, 'm');
            field.hint = "The same again, so that a typing error shows";
            field.visible = asks6 && !shown;
        } else if (field.id == "refresh") {
            field.visible = row.refresh;
        }
    }

    // The AAAA record's own secret is asked for only where IPv6 is sent.
    static bool Asks6(const ProviderSetup& row, std::string_view familiesWords) {
        // All three conditions must hold. With "IPv4 only" the words turn into an empty value and
        // the answer is false; with "IPv6 only" they turn into "only", and the row alone decides.
        return row.secret6.Asked() && row.ipv6 && !FamiliesValue(familiesWords).empty();
    }

    void Changed(IForm& form, const std::string& id) {
        if (id == "show") {
            // Stored in the member because Describe has no form to ask and needs it to hide the
            // confirmation fields.
            showSecret_ = form.Text("show") == "1";
            form.SetMasked("secret", !showSecret_);
            form.SetMasked("secret6", !showSecret_);
            if (!showSecret_) {
                // The user has seen what was typed, which therefore needs no second typing.
                form.SetText("secret2", form.Text("secret"));
                form.SetText("secret6b", form.Text("secret6"));
            }
        }
        // Typing in any other field changes no label, hint or visibility, so the form is left
        // alone.
        if (id != "provider" && id != "ipv6" && id != "show") {
            return;
        }
        const ProviderSetup& row = SetupNamed(form.Text("provider"));
        const std::string families = form.Text("ipv6");
        // Works on a copy, and only the label, hint and visibility go to the form: what the user
        // has typed stays when the provider changes, even in a field that is now hidden.
        for (FormField field : request_.fields) {
            Describe(field, row, families);
            form.SetLabel(field.id, field.label);
            form.SetHint(field.id, field.hint);
            form.SetVisible(field.id, field.visible);
        }
    }

    // The dialog's values as the section would hold them after OK, each key with its value in
    // the clear, or none where it would be absent.
    struct Outcome {
        const ProviderSetup* row = nullptr;
        std::vector<std::pair<std::string_view, std::optional<std::string>>> values;
        ~Outcome() {
            for (auto& [key, value] : values) {
                if (value) {
                    WipeSecret(*value);
                }
            }
        }
        // A key that was never collected reads the same as one that is to be absent. The static
        // gives that case something that outlives the call, since a reference is returned.
        const std::optional<std::string>& Of(std::string_view key) const {
            static const std::optional<std::string> none;
            for (const auto& [name, value] : values) {
                if (name == key) {
                    return value;
                }
            }
            return none;
        }
    };

    // Compares with the row chosen at opening, not with the stored text, so a stored value that
    // names no provider counts as the first row and does not look like a change of provider.
    bool SameProtocol(const ProviderSetup& row) const {
        return ascii::EqualIgnoringCase(row.protocol, opened_->protocol);
    }

    // A key that the row does not ask for: kept as it stands while the provider stays (a server of
    // the host's own), removed with a change of provider.
    std::optional<std::string> Unasked(const ProviderSetup& row, std::string_view key) const {
        return SameProtocol(row) ? parts_.settings.ReadValue(host_, key) : std::nullopt;
    }

    // A cleared field means that its key is to leave the section, not that it stays there with an
    // empty value.
    static std::optional<std::string> Given(std::string text) {
        return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
    }

    // Lists a key even when it is to be absent: Edits visits only the keys found here, so one left
    // out could never be removed from the section.
    void Collect(const IForm& form, Outcome& outcome) const {
        const ProviderSetup& row = SetupNamed(form.Text("provider"));
        outcome.row = &row;
        auto& values = outcome.values;
        // The spelling that the file holds stays while it names the same provider.
        values.emplace_back(keys::kProtocol, row.protocol.empty() ? std::nullopt
                                             : SameProtocol(row)  ? Given(storedProtocol_)
                                                                  : Given(std::string(row.protocol)));
        // Text that is still in a hidden field after a change of provider is not used: a key that
        // the new row does not ask for goes through Unasked instead.
        for (const AskedKey& asked : kTextKeys) {
            values.emplace_back(asked.key, (row.*asked.field).Asked() ? Given(form.Text(std::string(asked.id)))
                                                                      : Unasked(row, asked.key));
        }
        const std::string_view families = FamiliesValue(form.Text("ipv6"));
        // A stored "no" and the choice "IPv4 only" both come down to an empty value, so the "no"
        // stays. Choosing "IPv4 only" over a stored "yes" differs, and Given turns the empty value
        // into a removal of the key.
        if (!row.ipv6) {
            values.emplace_back(keys::kIpv6, Unasked(row, keys::kIpv6));
        } else if (const std::optional<std::string> stored = parts_.settings.ReadValue(host_, keys::kIpv6);
                   stored && FamiliesValue(FamiliesWords(*stored)) == families) {
            values.emplace_back(keys::kIpv6, stored); // "no", or the same in other letters, as written
        } else {
            values.emplace_back(keys::kIpv6, Given(std::string(families)));
        }
        values.emplace_back(keys::kRefresh, row.refresh ? Given(form.Text("refresh")) : Unasked(row, keys::kRefresh));
        values.emplace_back(keys::kVerify, Verify(row));
        // Does not go through Given, because an empty password is a value of its own, which Edits
        // stores instead of removing the key.
        values.emplace_back(keys::kPassword, form.Text("secret"));
        const bool asks6 = Asks6(row, form.Text("ipv6"));
        values.emplace_back(keys::kPassword6, asks6 ? Given(form.Text("secret6")) : Unasked(row, keys::kPassword6));
    }

    // A host newly given a provider has its name servers asked, where they answer for it.
    std::optional<std::string> Verify(const ProviderSetup& row) const {
        if (row.protocol.empty()) {
            return std::nullopt;
        }
        if (!opened_->protocol.empty()) {
            return parts_.settings.ReadValue(host_, keys::kVerify);
        }
        if (!row.verify || ascii::EqualIgnoringCase(host_, row.accountWideHost)) {
            return parts_.settings.ReadValue(host_, keys::kVerify);
        }
        return std::string(keys::kVerifyOn);
    }

    // Why the values cannot be saved or tested, in words for the outcome line; empty when they can.
    std::string Problem(const IForm& form, const Outcome& outcome) const {
        const ProviderSetup& row = *outcome.row;
        const auto missing = [&](const std::string& id, const SetupField& field) {
            // A row may mark a text field as needed only if it also asks for it: an empty one that
            // is hidden would block saving with nothing on screen to fill in.
            return field.needed && form.Text(id).empty();
        };
        for (const AskedKey& asked : kTextKeys) {
            if (missing(std::string(asked.id), row.*asked.field)) {
                return Plain((row.*asked.field).label) + " is needed.";
            }
        }
        const bool shown = form.Text("show") == "1";
        const auto secretProblem = [&](const std::string& id, const std::string& confirm,
                                       const SetupField& field) -> std::string {
            if (missing(id, field)) {
                return Plain(field.label) + " is needed.";
            }
            // The confirmation is hidden while the secret is shown and may lag behind it, so it is
            // compared only when the secret is masked.
            if (!shown && form.Text(id) != form.Text(confirm)) {
                return "The two " + InSentence(field.label) + " fields differ: type the same in both.";
            }
            return {};
        };
        if (row.secret.Asked()) {
            if (std::string problem = secretProblem("secret", "secret2", row.secret); !problem.empty()) {
                return problem;
            }
        }
        // The same condition as in Describe, so that a hidden pair of AAAA fields cannot hold up
        // the save.
        if (Asks6(row, form.Text("ipv6"))) {
            if (std::string problem = secretProblem("secret6", "secret6b", row.secret6); !problem.empty()) {
                return problem;
            }
        }
        if (row.refresh && !form.Text("refresh").empty() && !RefreshUsable(form.Text("refresh"))) {
            return "Refresh is a whole number of days from 1 to 36500, or empty for none.";
        }
        return SetupProblem(outcome);
    }

    // The whole text must be one number within the bounds: "30" passes, while "30d" stops before
    // the end, " 7" fails because from_chars skips no blanks, "0" is too low and "99999" too high.
    // An empty text fails as well, so the caller lets it through beforehand.
    static bool RefreshUsable(const std::string& text) {
        int days = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
        return error == std::errc() && end == text.data() + text.size() && days >= kRefreshLeast &&
               days <= kRefreshMost;
    }

    // What the protocol itself would refuse of this setup before sending anything.
    std::string SetupProblem(const Outcome& outcome) const {
        const auto value = [&](std::string_view key) { return outcome.Of(key).value_or(""); };
        const HostSetup setup{value(keys::kProtocol), value(keys::kServer),
                              value(keys::kLogin),    value(keys::kZone),
                              value(keys::kSuccess),  false,
                              value(keys::kIpv6),     outcome.Of(keys::kPassword6).has_value()};
        // Must stay in scope for the rest of the method, since `protocol` is a reference obtained
        // from it.
        ProtocolTable protocols;
        UpdateProtocol& protocol = protocols.For(setup.protocol);
        // A protocol that gives no service address here skips this check and goes on to
        // CheckSetup.
        if (const std::optional<ServiceAddress> service = protocol.ServiceOf(setup); service && !service->Usable()) {
            return "The " + InSentence(outcome.row->server.Asked() ? outcome.row->server.label : "server") +
                   " cannot be used: " + service->problem + ".";
        }
        if (const std::optional<outcome::Refused> refused = protocol.CheckSetup(host_, setup)) {
            std::string line = refused->line;
            // Drops the line's indentation. For a line of blanks alone the search gives npos, and
            // erase then empties it without harm.
            line.erase(0, line.find_first_not_of(' '));
            return line + ".";
        }
        return {};
    }

    // Returns empty text when the section holds the outcome, also when there was nothing to write,
    // and otherwise the reason why it was not saved.
    std::string Accept(IForm& form) {
        Outcome outcome;
        Collect(form, outcome);
        if (std::string problem = Problem(form, outcome); !problem.empty()) {
            return problem;
        }
        // The list may have changed while the dialog stood open, for instance after a section was
        // removed from the file by hand, so it is asked again just before the write.
        if (parts_.isListed && !parts_.isListed(host_)) {
            return "The host \"" + host_ + "\" is no longer in the list: nothing was saved.";
        }
        try {
            // Inside the try as well, so that a SettingsError raised while a secret is being
            // protected is told in the same way as one from the write.
            const std::vector<SettingsFile::KeyEdit> edits = Edits(outcome);
            if (!edits.empty()) {
                parts_.settings.WriteKeys(host_, edits);
            }
        } catch (const SettingsError& error) {
            parts_.dialogs.Warning("The settings of host \"" + host_ + "\" were not saved.\r\r" + error.what(),
                                   std::string(kCannotSaveSettings));
            return "Not saved: " + std::string(error.what());
        }
        return {};
    }

    // The writes and removals that make the section hold the outcome; none for a key that holds
    // its value already, so that an unchanged key keeps its bytes.
    std::vector<SettingsFile::KeyEdit> Edits(const Outcome& outcome) {
        std::vector<SettingsFile::KeyEdit> edits;
        for (const auto& [key, value] : outcome.values) {
            const std::optional<std::string> stored = parts_.settings.ReadValue(host_, key);
            if (key == keys::kPassword || key == keys::kPassword6) {
                // Secrets are compared with the clear text read at opening, because the section
                // holds them in protected form and `stored` could not be matched against what was
                // typed.
                const std::string& prefilled = key == keys::kPassword ? storedSecret_ : storedSecret6_;
                if (value && *value == prefilled) {
                    continue; // left as it was prefilled: unchanged, even one that cannot be read here
                }
                // Absent before and absent after: there is nothing to remove.
                if (!value && !stored) {
                    continue;
                }
                // An empty password is stored as Edit stores it; an empty AAAA token is no token.
                if (value && (!value->empty() || key == keys::kPassword)) {
                    edits.push_back({std::string(key), parts_.passwords.Protected(*value)});
                } else {
                    edits.push_back({std::string(key), std::nullopt});
                }
                continue;
            }
            // Compares the optionals, so absent equals absent and causes no edit. With "30" stored
            // and the refresh field cleared, the value is none, the two differ, and the edit below
            // removes the key.
            if (value == stored) {
                continue;
            }
            edits.push_back({std::string(key), value});
        }
        return edits;
    }

    // Collects and judges as Accept does, so what is tested is what OK would save, without
    // touching the file.
    void Test(IForm& form) {
        Outcome outcome;
        Collect(form, outcome);
        if (const std::string problem = Problem(form, outcome); !problem.empty()) {
            form.SetOutcome(problem);
            return;
        }
        if (!parts_.test) {
            return;
        }
        HostKeys keys;
        // The test gets only the keys that would be present; an absent one is left out instead of
        // being sent as empty text.
        for (const auto& [key, value] : outcome.values) {
            if (value) {
                keys.emplace_back(std::string(key), *value);
            }
        }
        // The button, the flag and the view are set before the test starts, because the callback
        // may come during the call itself: disabling the button afterwards would undo its
        // re-enabling and leave it dead.
        form.SetEnabled("test", false);
        testStarted_ = true;
        testView_->form = &form;
        // The callback captures this pointer and not the dialog, so that a late call finds live
        // memory and a null form.
        const std::shared_ptr<TestView> view = testView_;
        parts_.test(host_, keys, [view](const std::string& words, bool finished) {
            if (view->form == nullptr) {
                return;
            }
            view->form->SetOutcome(words);
            if (finished) {
                view->form->SetEnabled("test", true);
            }
        });
        // The clear copies are wiped as soon as the call returns, so whoever runs the test must
        // have copied what it needs by then.
        for (auto& [key, value] : keys) {
            WipeSecret(value);
        }
    }

    // Both references belong to the caller and must stay valid until Run has returned and the
    // dialog is destroyed.
    const HostSettingsParts& parts_;
    const std::string& host_;
    std::string storedProtocol_;
    // The provider as it was at opening; it does not follow the pick list, which is what lets
    // SameProtocol and Verify detect a change.
    const ProviderSetup* opened_ = nullptr;
    std::string storedSecret_;
    std::string storedSecret6_;
    platform::FormRequest request_;
    bool showSecret_ = false;
    bool testStarted_ = false;
    std::shared_ptr<TestView> testView_ = std::make_shared<TestView>();
};

} // namespace

// True only when the form was accepted; leaving the function destroys the dialog, which wipes its
// secrets in either case.
bool RunHostSettings(const HostSettingsParts& parts, const std::string& host) {
    HostSettingsDialog dialog(parts, host);
    return dialog.Run();
}

} // namespace quorvik
