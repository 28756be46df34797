// The Host Settings dialog on a scripted form and a real settings file: the provider's fields and
// words, what OK writes and refuses, the Test button; Add going on to it while the build's
// service is the placeholder, which is never sent anything; Edit of a provider host's password.

#include "MainWindowFixture.h"

#include "app/HostSettingsForm.h"
#include "update/HostSetup.h"
#include "update/UpdateServiceBase.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using platform::Answer;
using platform::FormResult;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using Ids = std::vector<std::string>;
using Steps = std::function<void(ScriptedForm&)>;

// Opens the main window on a settings file, lets step functions act as the user in a scripted
// dialog, and then compares the file's text, the form and the requests sent. StartWith writes the
// file and opens the window; Open queues the steps and shows the dialog, and Accept builds on it
// to press OK. Two tests call RunHostSettings with parts of their own, to see what the Test button
// hands over. PlaceholderService adds the path from the Add button. Expected files are written out
// as plain text, with secrets in the form that the fake cipher gives them.
std::string Sealed(const std::string& secret) {
    return "qvk1:" + FakeCipher::Sealed(secret, "quorvik-password-v1");
}

// Up to date at 203.0.113.5.
const std::string kOther = "[zulu]\npassword=zz\npointsto=203.0.113.5\n";

// The helpers work on one host, "alpha"; a test for another name has to write its file and open
// the dialog itself.
class HostSettings : public CycleFixture {
protected:
    // "alpha" with these keys between the program's own section and another host's.
    void StartWith(const std::string& alphaKeys, const std::string& base = "http://update.test:8080",
                   const std::string& config = "") {
        // The old window goes first, as it works on the controls and dialogs that are replaced
        // next. Fresh fakes mean that requests, log lines and shown dialogs count from zero, which
        // lets a table call this once per row.
        window.reset();
        controls = {};
        dialogs = {};
        http = {};
        // alpha stands between two other sections, so a write that strays over either edge shows
        // up when the whole file is compared. Each piece must end with a line break, or the next
        // header would be glued to it.
        WriteSettings("[config]\nconnection=1\n" + config + "[alpha]\n" + alphaKeys + kOther);
        Reopen(base);
    }
    // A new run on the file as it stands.
    void Reopen(const std::string& base) {
        // The same order as in StartWith, but the file is left alone, so the new window sees what
        // the last one saved.
        window.reset();
        controls = {};
        dialogs = {};
        http = {};
        window = std::make_unique<TfrmQuorvik>(Services(SettingsPath(), base));
    }
    // Opens the dialog for "alpha", lets `steps` act on it, and closes it as they say.
    ScriptedForm& Open(Steps steps, FormResult close = FormResult::Cancelled) {
        // Queued before the dialog is opened, because the dialog runs to its end inside
        // OpenHostSettings. The steps are copied into the queued function, so the caller's own
        // object need not last.
        dialogs.AnswerForm([steps, close](ScriptedForm& form) {
            steps(form);
            return close;
        });
        window->OpenHostSettings("alpha");
        // A dialog that no test step had announced, such as a warning, is counted here and fails
        // the test.
        EXPECT_EQ(dialogs.unscripted, 0);
        // The form stays readable after it has closed, but it lives in dialogs: the next StartWith
        // or Reopen replaces that, and the reference must not be used afterwards.
        return dialogs.forms.back();
    }
    // Picks the provider, types `values` into their fields, and presses OK; the answer to OK.
    std::string Accept(const std::string& provider, const std::vector<std::pair<std::string, std::string>>& values) {
        // An accepted OK answers with an empty string, so the starting value must be something
        // else; otherwise a dialog that never ran would look like a success.
        std::string answer = "(not accepted)";
        Open([&](ScriptedForm& form) {
            // The provider comes first because it decides which fields are shown, and the values
            // after it may belong to fields that were hidden until then.
            form.UserSets("provider", provider);
            for (const auto& [id, text] : values) {
                form.UserSets(id, text);
            }
            answer = form.UserAccepts();
            // Stays at zero when the form took each step, so a refusal in the answer comes from OK
            // and not from a value that never reached its field.
            EXPECT_EQ(form.refusedSteps, 0);
        });
        return answer;
    }
    // The text that StartWith leaves for the same keys when it gets no config lines. A test that
    // passes such lines cannot compare with this.
    std::string Section(const std::string& alphaKeys) const {
        return "[config]\nconnection=1\n[alpha]\n" + alphaKeys + kOther;
    }
};

// ---------------------------------------------------------------------------------------------
// The provider's fields

TEST_F(HostSettings, EachProviderShowsTheFieldsItNeedsInItsOwnWords) {
    struct Case {
        std::string provider;
        Ids visible;
        std::string secretLabel;
        std::string loginLabel; // empty: none
    };
    const Ids secret = {"secret", "secret2", "show"};
    // Works on its own copy of the first list, so head and secret can be used again in each row.
    // The order of joining does not matter, as both sides are sorted before they are compared.
    const auto with = [](Ids ids, const Ids& more) {
        ids.insert(ids.end(), more.begin(), more.end());
        return ids;
    };
    const Ids head = {"provider", "host"};
    const Case cases[] = {
        {"Built-in service", with(head, secret), "&Password", ""},
        {"No-IP", with(with(head, {"login"}), with(secret, {"ipv6", "refresh"})), "&Password", "&Account name"},
        {"Dyn", with(with(head, {"login"}), with(secret, {"refresh"})), "&Updater key", "&Account name"},
        {"Hurricane Electric", with(head, with(secret, {"ipv6", "refresh"})), "DDNS &key", ""},
        {"deSEC", with(with(head, {"login"}), with(secret, {"ipv6", "refresh"})), "T&oken", "&Domain"},
        {"dynv6", with(head, with(secret, {"refresh"})), "T&oken", ""},
        {"dyndns2-compatible service", with(with(head, {"server", "login"}), with(secret, {"ipv6", "refresh"})),
         "&Password", "&Account name"},
        {"DuckDNS", with(head, with(secret, {"ipv6", "refresh"})), "T&oken", ""},
        {"FreeDNS (afraid.org)", with(head, with(secret, {"ipv6", "refresh"})), "&Update token", ""},
        {"Cloudflare", with(with(head, {"zone"}), with(secret, {"ipv6", "refresh"})), "API t&oken", ""},
        {"Custom URL", with(with(head, {"server", "login", "success"}), with(secret, {"ipv6", "refresh"})), "&Password",
         "&Login"},
    };
    // Once for all rows: the dialog is cancelled each time, so every row opens on the same
    // built-in host.
    StartWith("password=pw\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        const ScriptedForm& form = Open([&](ScriptedForm& f) { f.UserSets("provider", c.provider); });
        // The fields are sorted for the comparison: their order on screen is the request's.
        Ids visible = form.VisibleFields();
        Ids expected = c.visible;
        std::sort(visible.begin(), visible.end());
        std::sort(expected.begin(), expected.end());
        // Compares the complete set, so a field too many fails as well as a missing one; that also
        // covers the rows without a login.
        EXPECT_EQ(visible, expected);
        EXPECT_EQ(form.Field("secret").field.label, c.secretLabel);
        EXPECT_FALSE(form.Field("secret").field.hint.empty());
        // Alt with a letter reaches one control: none of the fields shown, nor the Test button.
        std::string keys = "t";
        // keys starts with the letter of the Test button and collects one letter per field.
        // "T&oken" adds o, which is free, whereas a label "&Token" would clash with Test.
        for (const std::string& id : form.VisibleFields()) {
            const std::string& label = form.Field(id).field.label;
            const std::size_t amp = label.find('&');
            // A label without an ampersand has no key, and one that ends in an ampersand has no
            // letter after it to read.
            if (amp != std::string::npos && amp + 1 < label.size()) {
                // The cast to unsigned char is needed because tolower is undefined for negative
                // values, which a plain char can hold.
                const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(label[amp + 1])));
                EXPECT_EQ(keys.find(key), std::string::npos) << id << " shares Alt+" << key;
                keys += key;
            }
        }
        if (!c.loginLabel.empty()) {
            EXPECT_EQ(form.Field("login").field.label, c.loginLabel);
        }
    }
}

TEST_F(HostSettings, OpensOnTheStoredSetupWithTheProviderFirstAndTheSecretMaskedTwice) {
    // The file spells the protocol with capitals and has the token sealed, so the test also shows
    // that the name is matched whatever its case and that the form gets the opened secret.
    StartWith("password=" + Sealed("tok") + "\nprotocol=DuckDNS\nipv6=yes\nrefresh=25\n");
    const ScriptedForm& form = Open([](ScriptedForm&) {});
    ASSERT_EQ(dialogs.shown.back().title, "Host Settings");
    EXPECT_EQ(form.VisibleFields().front(), "provider");
    EXPECT_EQ(form.Text("provider"), "DuckDNS");
    EXPECT_EQ(form.Text("host"), "alpha");
    EXPECT_EQ(form.Field("host").field.kind, platform::FieldKind::Note);
    // The file's ipv6=yes appears in the words of the choice, and not as the stored value.
    EXPECT_EQ(form.Text("ipv6"), "IPv4 and IPv6");
    EXPECT_EQ(form.Text("refresh"), "25");
    EXPECT_EQ(form.Text("secret"), "tok");
    EXPECT_EQ(form.Text("secret2"), "tok");
    EXPECT_TRUE(form.Field("secret").masked);
    // The labels of the confirmation and the check box follow the provider's own word for its
    // secret, here "token".
    EXPECT_EQ(form.Field("secret2").field.label, "Con&firm token");
    EXPECT_EQ(form.Field("show").field.label, "S&how token");
    for (const std::string& id : form.VisibleFields()) {
        EXPECT_FALSE(form.Field(id).field.label.empty()) << id << " has no name for screen readers";
    }
}

TEST_F(HostSettings, AnUnreadablePasswordOpensEmptyAndStaysAsItIsWhenLeftSo) {
    // Protected by a key that this user does not have: the fake cipher cannot open it.
    const std::string foreign = "password=qvk1:sealed[other]00\nlasttried=192.0.2.7\n";
    StartWith(foreign);
    const ScriptedForm& form = Open([](ScriptedForm& f) {
        EXPECT_EQ(f.Text("secret"), "");
        // The same empty field gets two answers. For DuckDNS it is a missing token and refused;
        // back on the built-in service it means that the stored password is left as it is.
        f.UserSets("provider", "DuckDNS");
        EXPECT_EQ(f.UserAccepts(), "Token is needed.");
        f.UserSets("provider", "Built-in service");
        EXPECT_EQ(f.UserAccepts(), "");
    });
    EXPECT_EQ(form.refusedSteps, 0);
    // Compared byte for byte: writing the empty field back would destroy a password that may still
    // be readable elsewhere.
    EXPECT_EQ(SettingsText(), Section(foreign));
}

TEST_F(HostSettings, TheShowCheckUnmasksTheSecretAndDropsTheConfirmation) {
    StartWith("password=pw\n");
    Open([](ScriptedForm& form) {
        // This provider with both address kinds asks for a second secret, so there are two pairs
        // of fields and the check has to act on both.
        form.UserSets("provider", "FreeDNS (afraid.org)");
        form.UserSets("ipv6", "IPv4 and IPv6");
        EXPECT_THAT(form.VisibleFields(), ::testing::IsSupersetOf({"secret6", "secret6b"}));
        form.UserSets("show", "1");
        EXPECT_FALSE(form.Field("secret").masked);
        EXPECT_FALSE(form.Field("secret6").masked);
        EXPECT_FALSE(form.Field("secret2").visible);
        EXPECT_FALSE(form.Field("secret6b").visible);
        // Typed into the first field of each pair alone. With the confirmations hidden, OK must
        // not compare against them, or it would refuse the two tokens as different.
        form.UserSets("secret", "a-token");
        form.UserSets("secret6", "b-token");
        EXPECT_EQ(form.UserAccepts(), "");
    });
    // The password was in clear text before, and the new one is stored sealed, as is the second
    // token.
    EXPECT_EQ(Read("alpha", "password"), Sealed("a-token"));
    EXPECT_EQ(Read("alpha", "password6"), Sealed("b-token"));
}

// ---------------------------------------------------------------------------------------------
// OK

TEST_F(HostSettings, OkWritesTheProvidersKeysInPlaceAndNothingElse) {
    // after is the exact text expected in alpha's section. A key that exists keeps its line and
    // changes there, and a new one goes to the end of the section: in the first row password=
    // stays above lasttried=, while protocol= and verify=1 follow pointsto=.
    struct Case {
        const char* what;
        std::string before; // alpha's keys
        std::string provider;
        std::vector<std::pair<std::string, std::string>> values;
        std::string after;
    };
    // Already sealed, so a row that does not touch the secret can expect the same line back.
    const std::string pw = "password=" + Sealed("pw") + "\n";
    const std::string state = "lasttried=192.0.2.7\npointsto=192.0.2.7\n";
    // verify=1 appears where a built-in host gets its first provider, apart from the account-wide
    // name. A host that already had a provider keeps its choice: the change from dyndns2 to
    // Cloudflare adds no verify= line, since there was none before.
    const Case cases[] = {
        {"a built-in host given a token provider, verified from now on",
         pw + state,
         "DuckDNS",
         {{"secret", "tok"}, {"secret2", "tok"}},
         "password=" + Sealed("tok") + "\n" + state + "protocol=duckdns\nverify=1\n"},
        {"a generic provider with everything it takes",
         pw,
         "dyndns2-compatible service",
         {{"server", "members.example.net"}, {"login", "me"}, {"ipv6", "IPv6 only"}, {"refresh", "30"}},
         pw + "protocol=dyndns2\nserver=members.example.net\nlogin=me\nipv6=only\nrefresh=30\nverify=1\n"},
        {"the AAAA record's token, protected as the password is",
         pw,
         "FreeDNS (afraid.org)",
         {{"ipv6", "IPv4 and IPv6"}, {"secret6", "six"}, {"secret6b", "six"}},
         pw + "protocol=freedns\nipv6=yes\nverify=1\npassword6=" + Sealed("six") + "\n"},
        {"another provider: the keys it does not take go, the verify choice stays",
         pw + "protocol=dyndns2\nserver=members.example.net\nlogin=me\n" + state,
         "Cloudflare",
         {{"zone", "example.com"}},
         pw + "protocol=cloudflare\n" + state + "zone=example.com\n"},
        {"the built-in service: every provider key goes",
         "protocol=custom\nserver=https://u.example/%h?k=%p\n" + pw + "success=ok\nverify=1\nrefresh=9\n" + state,
         "Built-in service",
         {},
         pw + state},
        {"the same provider keeps a server of its own that the dialog does not ask for",
         pw + "protocol=DuckDNS\nserver=http://127.0.0.1:9\n",
         "DuckDNS",
         {{"refresh", "7"}},
         pw + "protocol=DuckDNS\nserver=http://127.0.0.1:9\nrefresh=7\n"},
        {"a name for the whole account is not verified",
         pw,
         "DNS-O-Matic",
         {{"login", "acct"}},
         pw + "protocol=dnsomatic\nlogin=acct\n"},
        {"nothing changed: no byte moves",
         "protocol=noip\n" + pw + "ipv6=no\nlogin=me\n" + state,
         "No-IP",
         {},
         "protocol=noip\n" + pw + "ipv6=no\nlogin=me\n" + state},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(c.before);
        // This row needs another host name, and Open, Accept and Section are tied to alpha. So it
        // writes its own file over the one from StartWith, opens a new window on it and ends with
        // continue, before the common checks.
        if (c.provider == "DNS-O-Matic") {
            // The account-wide name, as a host of its own.
            WriteSettings("[config]\nconnection=1\n[all.dnsomatic.com]\n" + c.before + kOther);
            window = std::make_unique<TfrmQuorvik>(Services(SettingsPath(), "http://update.test:8080"));
            dialogs.AnswerForm([&](ScriptedForm& form) {
                form.UserSets("provider", c.provider);
                form.UserSets("login", "acct");
                EXPECT_EQ(form.UserAccepts(), "");
                return FormResult::Accepted;
            });
            window->OpenHostSettings("all.dnsomatic.com");
            EXPECT_EQ(SettingsText(), "[config]\nconnection=1\n[all.dnsomatic.com]\n" + c.after + kOther);
            continue;
        }
        // An empty answer means that OK was accepted; the file is compared next, so a refused OK
        // shows its words first.
        EXPECT_EQ(Accept(c.provider, c.values), "");
        EXPECT_EQ(SettingsText(), Section(c.after));
        // Reads the password back through the window's own store, which shows that the saved line
        // can be opened and not just that its text matches. The expected state follows from the
        // prefix of the password line in the expected text.
        EXPECT_EQ(window->Passwords->Read("alpha", "").state, c.after.find("password=qvk1:") != std::string::npos
                                                                  ? PasswordStore::State::Protected
                                                                  : PasswordStore::State::Clear);
    }
}

TEST_F(HostSettings, OkRefusesWhatCannotWorkInWordsAndWritesNothing) {
    // values holds just what the user changes. The fields not named keep what the dialog opened
    // with, so "pw" stands in both secret fields unless a row replaces it.
    struct Case {
        std::string provider;
        std::vector<std::pair<std::string, std::string>> values;
        std::string words; // a part of the outcome
    };
    // The refresh rows sit at the edges: 0 and 36501 are the first numbers outside the range, and
    // 2w is no whole number. The FreeDNS rows tell apart a second token typed once, which differs
    // from its confirmation, and one not typed at all, which is missing.
    const Case cases[] = {
        {"DuckDNS", {{"secret", ""}, {"secret2", ""}}, "Token is needed"},
        {"No-IP", {}, "Account name is needed"},
        {"dyndns2-compatible service", {}, "Server is needed"},
        {"DuckDNS", {{"secret", "one"}, {"secret2", "two"}}, "The two token fields differ"},
        {"FreeDNS (afraid.org)", {{"ipv6", "IPv6 only"}, {"secret6", "x"}}, "The two AAAA update token fields differ"},
        {"FreeDNS (afraid.org)", {{"ipv6", "IPv6 only"}}, "AAAA update token is needed"},
        {"DuckDNS", {{"refresh", "0"}}, "from 1 to 36500"},
        {"DuckDNS", {{"refresh", "36501"}}, "from 1 to 36500"},
        {"DuckDNS", {{"refresh", "2w"}}, "from 1 to 36500"},
        {"dyndns2-compatible service", {{"server", "not a host"}}, "server cannot be used"},
        {"dyndns2-compatible service", {{"server", "ftp://x.example"}}, "server cannot be used"},
        {"Custom URL", {{"server", "https://u.example/?k=%P"}}, "Cannot Use Server"},
        {"dyndns2-compatible service", {{"server", "x.example"}, {"login", "a:b"}}, "Cannot Use Login"},
    };
    const std::string before = "password=" + Sealed("pw") + "\n";
    // One start serves all rows, because each refusal must leave the file unchanged; the check
    // after each row keeps that true for the next.
    StartWith(before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_THAT(Accept(c.provider, c.values), HasSubstr(c.words));
        EXPECT_EQ(SettingsText(), Section(before));
    }
    // The first refusal does not hold back an OK that is mended.
    EXPECT_EQ(Accept("DuckDNS", {{"refresh", "36500"}}), "");
}

TEST_F(HostSettings, AWriteThatFailsSaysSoAndLeavesTheFileAsItWas) {
    const std::string before = "password=" + Sealed("pw") + "\n";
    StartWith(before);
    // From here on writes fail while reads still work. DuckDNS needs nothing beyond the stored
    // password, so the setup itself is valid and the write is the sole reason for the refusal.
    files.refuseWrites = true;
    EXPECT_THAT(Accept("DuckDNS", {}), HasSubstr("Read-only file system"));
    // The failure is told twice: as the form's outcome, checked above, and in a warning of its
    // own, which is the last dialog shown.
    ASSERT_EQ(dialogs.shown.back().kind, "warning");
    EXPECT_EQ(dialogs.shown.back().title, "Cannot Save Settings");
    EXPECT_EQ(SettingsText(), Section(before));
    // And once more: a failed write leaves nothing behind that the next one trips over.
    EXPECT_THAT(Accept("DuckDNS", {}), HasSubstr("Read-only file system"));
    files.refuseWrites = false;
    EXPECT_EQ(Accept("DuckDNS", {}), "");
    // Once writes work again, the keys appear once each, with no rest of the two failed attempts.
    EXPECT_EQ(SettingsText(), Section(before + "protocol=duckdns\nverify=1\n"));
}

TEST_F(HostSettings, ASetupChangedInTheDialogReleasesAHeldHost) {
    StartWith("password=pw\nprotocol=dyndns2\nserver=members.example.net\nlogin=me\n");
    // Puts the host on hold as a refused password would; the assertion makes sure of the starting
    // point, since the later checks would mean nothing without it.
    Hold(*window->SettingsFile, "alpha", "badauth");
    ASSERT_TRUE(IsHeld(*window->SettingsFile, "alpha"));
    // The first change touches the schedule alone and must keep the hold, or the refused setup
    // would be sent again. The login change after it is a new setup and lifts the hold.
    EXPECT_EQ(Accept("dyndns2-compatible service", {{"refresh", "3"}}), "");
    EXPECT_TRUE(IsHeld(*window->SettingsFile, "alpha")) << "refresh= sets nothing up";
    EXPECT_EQ(Accept("dyndns2-compatible service", {{"login", "me2"}}), "");
    EXPECT_FALSE(IsHeld(*window->SettingsFile, "alpha"));
}

// ---------------------------------------------------------------------------------------------
// Test

TEST_F(HostSettings, TestHandsTheUnsavedKeysOverAndKeepsItsButtonOffUntilTheOutcome) {
    StartWith("password=" + Sealed("pw") + "\nlasttried=192.0.2.7\n");
    std::vector<HostKeys> tested;
    // Kept outside the dialog so that the test can play the service: it passes on progress and
    // outcome when it chooses, even after the dialog has closed.
    HostSettingsParts::Told told;
    int cancels = 0;
    const HostSettingsParts parts{*window->SettingsFile,
                                  *window->Passwords,
                                  dialogs,
                                  [](const std::string&) { return true; },
                                  [&](const std::string& host, const HostKeys& keys, HostSettingsParts::Told t) {
                                      // Takes the place of the real sender. It records the host's
                                      // keys as they were handed over and keeps the callback, and
                                      // nothing is sent.
                                      EXPECT_EQ(host, "alpha");
                                      tested.push_back(keys);
                                      told = std::move(t);
                                  },
                                  [&] { ++cancels; }};
    const std::string before = SettingsText();
    dialogs.AnswerForm([&](ScriptedForm& form) {
        form.UserSets("provider", "dyndns2-compatible service");
        form.UserSets("server", "members.example.net");
        form.UserSets("secret", "new");
        form.UserSets("secret2", "new");
        // Twice: the second test starts as the first did, once the first has told its outcome.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            form.UserPresses("test");
            EXPECT_FALSE(form.ButtonEnabled("test"));
            // The second argument says whether the test is over. With false the words are shown
            // and the button stays off; with true they are the outcome and the button comes back.
            told("Waiting for another update", false);
            EXPECT_EQ(form.Outcome(), "Waiting for another update");
            EXPECT_FALSE(form.ButtonEnabled("test"));
            told("Confirmed", true);
            EXPECT_EQ(form.Outcome(), "Confirmed");
            EXPECT_TRUE(form.ButtonEnabled("test"));
        }
        // This third test is left without an outcome, so the dialog closes while it is under way.
        // That is what must bring the one cancel counted below; the two finished tests bring none.
        form.UserPresses("test");
        return FormResult::Cancelled;
    });
    RunHostSettings(parts, "alpha");
    ASSERT_EQ(tested.size(), 3u);
    // The keys as OK would save them, including the verify=1 of a first provider, except that the
    // password is handed over in clear text. The stored lasttried= is not among them.
    EXPECT_EQ(
        tested[0],
        (HostKeys{{"protocol", "dyndns2"}, {"server", "members.example.net"}, {"verify", "1"}, {"password", "new"}}));
    EXPECT_EQ(tested[1], tested[0]);
    EXPECT_EQ(cancels, 1);
    // Words of a test cancelled with its dialog reach nothing.
    const std::size_t outcomes = dialogs.forms.back().Outcomes().size();
    // The dialog has closed but the callback still exists, as a late answer might find it. It must
    // do nothing, and the number of outcomes shows that.
    told("Late", true);
    EXPECT_EQ(dialogs.forms.back().Outcomes().size(), outcomes);
    EXPECT_EQ(SettingsText(), before) << "a test writes no key";
}

TEST_F(HostSettings, TestRefusesWhatOkWouldRefuseWithoutTesting) {
    StartWith("password=pw\n");
    int tests = 0;
    // Two of the functions are left empty, as this path ends at the refusal. The sender just
    // counts, so a test that was started in spite of it would show.
    const HostSettingsParts parts{*window->SettingsFile,
                                  *window->Passwords,
                                  dialogs,
                                  {},
                                  [&](const std::string&, const HostKeys&, HostSettingsParts::Told) { ++tests; },
                                  {}};
    dialogs.AnswerForm([](ScriptedForm& form) {
        form.UserSets("provider", "No-IP");
        form.UserPresses("test");
        EXPECT_THAT(form.Outcome(), HasSubstr("Account name is needed"));
        // No test has begun, so no outcome would follow to switch the button on again; it has to
        // stay usable.
        EXPECT_TRUE(form.ButtonEnabled("test"));
        return FormResult::Cancelled;
    });
    RunHostSettings(parts, "alpha");
    EXPECT_EQ(tests, 0);
}

TEST_F(HostSettings, TheWindowsTestButtonSendsTheUnsavedSetupAndClosingTheDialogEndsTheTest) {
    StartWith("password=pw\nprotocol=duckdns\n");
    Wait(std::chrono::seconds(2)); // a tick finds the current address and sends the new host
    ASSERT_EQ(Sent(), 1u);
    // Settles the request sent by the tick. Nothing is under way when the dialog opens, so the
    // next request can only be the one from the Test button.
    Answer("OK");
    const std::size_t before = Sent();
    for (int round = 0; round < 2; ++round) {
        Open([&](ScriptedForm& form) {
            form.UserPresses("test");
            // Checked right after the press: the request goes out within it, with no tick needed.
            // The first round expects one more than before, the second two.
            EXPECT_EQ(Sent(), before + static_cast<std::size_t>(round) + 1);
            EXPECT_FALSE(form.ButtonEnabled("test")) << "off while the test is under way";
        });
        // A test that stayed open after the close would keep the window busy and stand in the way
        // of the second round's request.
        EXPECT_FALSE(window->Update.UpdateBusy) << "the dialog's close ended the test";
    }
}

// ---------------------------------------------------------------------------------------------
// Add, and the placeholder service

class PlaceholderService : public HostSettings {
protected:
    // The answers are queued in the order in which Add asks: name, password, then the question.
    // The form is queued only when it is expected, so a dialog too many counts as unscripted and
    // one that never opens leaves the queue unfinished.
    void AddCharlie(Steps inDialog, bool expectDialog) {
        dialogs.AnswerPrompt("charlie");
        dialogs.AnswerPrompt("pw");
        dialogs.AnswerQuestion(Answer::Yes);
        if (expectDialog) {
            dialogs.AnswerForm([inDialog](ScriptedForm& form) {
                inDialog(form);
                return FormResult::Cancelled;
            });
        }
        controls.cmdAdd.Click();
        EXPECT_EQ(dialogs.unscripted, 0);
        EXPECT_TRUE(dialogs.Exhausted());
        // The last dialog shown tells how Add ended: with the settings form, or with the question
        // when there is nothing more to set up.
        EXPECT_EQ(dialogs.shown.back().kind, expectDialog ? "form" : "question");
    }
    std::size_t NotSetUpLines(const std::string& host) const {
        // The whole line is compared, so the count covers one host and this exact wording.
        const std::string line = "Host Not Set Up: \"" + host + "\" (choose its provider in Host Settings)";
        return static_cast<std::size_t>(std::count(Debug().begin(), Debug().end(), line));
    }
};

TEST_F(PlaceholderService, AddGoesOnToHostSettingsOnlyWhileTheServiceIsThePlaceholder) {
    struct Case {
        const char* what;
        std::string base;
        std::string config;
        bool dialog;
    };
    // The second row shows that a service= that cannot be used counts as none, so the build's own
    // base still decides. A usable one replaces the placeholder, and Add ends without the form.
    const Case cases[] = {
        {"the placeholder", PlaceholderServiceBase, "", true},
        {"the placeholder and a service= that cannot be used", PlaceholderServiceBase, "service=ftp://x\n", true},
        {"a real service=", PlaceholderServiceBase, "service=https://updates.example.net\n", false},
        {"a build with its own service", "http://update.test:8080", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith("password=pw\n", c.base, c.config);
        AddCharlie([](ScriptedForm& form) { EXPECT_EQ(form.Text("host"), "charlie"); }, c.dialog);
        // The new host is listed in both kinds of row, even where the form was cancelled, because
        // Add has saved it before the form opens.
        EXPECT_THAT(controls.lstHosts.Items(), ElementsAre("alpha", "charlie", "zulu"));
    }
}

TEST_F(PlaceholderService, AHostWithoutAProviderIsNeverSentAndSaidSoOncePerRun) {
    SetAddress("203.0.113.6");
    StartWith("password=pw\n", PlaceholderServiceBase);
    AddCharlie([](ScriptedForm&) {}, true); // Cancel in the dialog: listed, unsent
    // Two runs: each says it once for each host, however many ticks pass.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 1) {
            // Starts again from the saved file with an empty log, so each host must be named once
            // more.
            Reopen(PlaceholderServiceBase);
        }
        // Several ticks, because a note written on each of them would pass a test with one.
        for (int tick = 0; tick < 3; ++tick) {
            Tick();
        }
        EXPECT_EQ(Sent(), 0u);
        for (const std::string host : {"alpha", "charlie", "zulu"}) {
            EXPECT_EQ(NotSetUpLines(host), 1u) << host;
            const std::string tip = controls.lstHosts.ToolTip(host);
            EXPECT_THAT(tip, HasSubstr("\nNot set up: choose its provider in Host Settings\n")) << host;
            EXPECT_THAT(tip, HasSubstr("\nNot sent until its provider is chosen")) << host;
        }
        EXPECT_EQ(Read("charlie", "lasttried"), "<none>");
    }
}

TEST_F(PlaceholderService, OnlyTheHostsWithAServiceOfTheirOwnAreSent) {
    SetAddress("203.0.113.6");
    StartWith("password=pw\nprotocol=duckdns\n", PlaceholderServiceBase);
    // zulu is confirmed for another address, and goes nowhere either.
    Tick();
    // alpha alone has a provider, so the single request is its own, as the address checked next
    // confirms.
    ASSERT_EQ(Sent(), 1u);
    EXPECT_THAT(http.requests[0].url, HasSubstr("duckdns.org"));
    Answer("OK");
    Tick();
    Tick();
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(NotSetUpLines("zulu"), 1u);
    EXPECT_EQ(NotSetUpLines("alpha"), 0u);
    EXPECT_THAT(std::string(trayShell.calls.back().data.szTip), HasSubstr("1 of 2 hosts not up to date"))
        << "zulu is not set up";
    EXPECT_THAT(controls.lstHosts.ToolTip("alpha"), Not(HasSubstr("Not set up")));
    // Update Host answers with the same words each time, and sends nothing.
    for (int click = 1; click <= 2; ++click) {
        // A click is a question from the user and gets its line each time, unlike the ticks: after
        // the one line from the ticks, the count is 2 and then 3.
        controls.lstStatusHosts.UserSelect("zulu");
        controls.cmdUpdate.Click();
        EXPECT_EQ(NotSetUpLines("zulu"), 1u + static_cast<std::size_t>(click));
    }
    EXPECT_EQ(Sent(), 1u);
    // Asking by hand does not mark the host as tried either.
    EXPECT_EQ(Read("zulu", "lasttried"), "<none>");
}

// ---------------------------------------------------------------------------------------------
// Edit

TEST_F(HostSettings, EditOfAProviderHostsPasswordTriesItAtOnceEvenWhenHeld) {
    SetAddress("203.0.113.5");
    StartWith("password=pw\nprotocol=duckdns\npointsto=203.0.113.5\n");
    Tick();
    // The host already points to the current address, so the tick has no reason to send. The
    // requests that follow come from the edits alone.
    ASSERT_EQ(Sent(), 0u);
    // The order matters: "wrong" is answered with KO and puts the host on hold, so "right" shows
    // that an edit gets through a hold.
    for (const std::string password : {"wrong", "right"}) {
        SCOPED_TRACE(password);
        const std::size_t before = Sent();
        EditPassword(password);
        ASSERT_EQ(Sent(), before + 1);
        // The request carries the password just typed, not the one that was stored when the window
        // opened.
        EXPECT_THAT(http.requests.back().url, HasSubstr("token=" + password));
        Answer(password == "wrong" ? "KO" : "OK");
    }
    EXPECT_EQ(Debug().back(), "   Host points to: 203.0.113.5");
}

TEST_F(HostSettings, EditOfABuiltInHostsPasswordKeepsItsRule) {
    SetAddress("203.0.113.5");
    // lasttried= equals the current address, so a built-in host is not due. The two edits and the
    // tick after them must leave it so, where a provider's host would have been sent at once.
    StartWith("password=pw\nlasttried=203.0.113.5\n");
    Tick();
    ASSERT_EQ(Sent(), 0u);
    EditPassword("new");
    EditPassword("newer");
    Tick();
    EXPECT_EQ(Sent(), 0u);
}

} // namespace
} // namespace quorvik::test
