/*
 * Drives the Settings dialog through the main window: a test scripts the user's steps in the form,
 * then checks the form, the settings text, the HTTP requests and what later ticks do. Whatever
 * settings a test needs are written before Start, and the script is queued before the dialog
 * opens, because the steps have run by the time Open returns. ConnectionPick and Refusal run their
 * tables through that path, one for picks that are saved and one for input that is turned down.
 * CheckIpTest covers the Test buttons, whose asks take turns on one connection with the cycle's
 * own asks and the updates.
 */
#include "MainWindowFixture.h"
#include "platform/Utf8Codec.h"

#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using platform::FormResult;
using platform::HttpTransportResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Ids = std::vector<std::string>;

// Follows [config] in many of these files, so comparing the whole text also shows that a save
// leaves the host sections as they were.
constexpr const char* kHosts = "[alpha]\npassword=pw\n";

// The Settings dialog opened the way the tray menu opens it, with the user's steps scripted.
class ProgramSettings : public CycleFixture {
protected:
    // Opens the dialog once; `user` acts in it and says how it closed.
    ScriptedForm& Open(std::function<FormResult(ScriptedForm&)> user) {
        // The answer has to be queued first, since OpenSettings runs the script before it returns.
        // The form handed back is the newest one in dialogs.forms, so its fields can still be read
        // after the dialog has closed.
        dialogs.AnswerForm(std::move(user));
        window->OpenSettings();
        return dialogs.forms.back();
    }
    // Opens it and presses OK at once.
    ScriptedForm& OpenAndAccept() {
        return Open([](ScriptedForm& form) {
            // UserAccepts returns the words of the refusal, or empty text when OK went through. A
            // refused OK ends as Cancelled.
            return form.UserAccepts().empty() ? FormResult::Accepted : FormResult::Cancelled;
        });
    }
};

// Both config texts are pasted between the [config] header and the host section, so they must end
// in a newline, or the next header would join their last line.
struct PickCase {
    const char* name;
    std::string config; // [config] before
    std::function<void(ScriptedForm&)> steps;
    Ids visible;         // after the steps
    std::string config2; // [config] after OK
    // GoogleTest finds this by argument lookup and prints the row's name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }
};

// Shown for every pick in the table. The order counts, because VisibleFields is compared as a
// list.
const Ids kAlwaysShown = {"service", "log", "notify", "watch", "file"};

// Appends rest to its own copy of first: With({"connection"}) gives connection, service, log,
// notify, watch, file.
Ids With(Ids first, const Ids& rest = kAlwaysShown) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

class ConnectionPick : public ProgramSettings, public ::testing::WithParamInterface<PickCase> {};

// The expected text is built like the written one and compared whole, so the order of keys and the
// untouched lines are checked along with the changed values.
TEST_P(ConnectionPick, ShowsItsFieldsAndWritesOnlyWhatChanged) {
    const std::string hosts = kHosts;
    WriteSettings("[config]\n" + GetParam().config + hosts);
    Start();
    ScriptedForm& form = Open([&](ScriptedForm& f) {
        GetParam().steps(f);
        EXPECT_EQ(f.VisibleFields(), GetParam().visible);
        return f.UserAccepts().empty() ? FormResult::Accepted : FormResult::Cancelled;
    });
    // Without this, a step that the form refused could leave a row passing for the wrong reason.
    EXPECT_EQ(form.refusedSteps, 0);
    EXPECT_EQ(SettingsText(), "[config]\n" + GetParam().config2 + hosts);
    // A second look finds it as it was left, and OK writes nothing more.
    const std::string once = SettingsText();
    ScriptedForm& again = OpenAndAccept();
    EXPECT_EQ(again.VisibleFields(), GetParam().visible);
    EXPECT_EQ(SettingsText(), once);
}

// Keys already in the file keep their place and new ones go to the end of [config], before the
// hosts. With connection=1 and notify=1 stored, a save adds checkip, checkevery, log and watch
// after them. The log, notify and watch boxes are offered ticked when absent, so the first OK
// writes them as 1, while a stored log=0 stays.
INSTANTIATE_TEST_SUITE_P(
    Picks, ConnectionPick,
    ::testing::Values(
        PickCase{"DialupFromCable", "connection=1\n", [](ScriptedForm& f) { f.UserSets("connection", "Dial-up"); },
                 With({"connection"}), "connection=0\nlog=1\nnotify=1\nwatch=1\n"},
        PickCase{"CableKept", "connection=1\nlog=0\n", [](ScriptedForm&) {}, With({"connection", "checkip6"}),
                 "connection=1\nlog=0\nnotify=1\nwatch=1\n"},
        PickCase{"RouterWithAKnownService", "connection=0\n",
                 [](ScriptedForm& f) {
                     // Both cable picks are stored as connection=1; the presence of checkip tells
                     // the router pick apart. The interval is shown here but left at its offered
                     // value, so no checkevery line is written.
                     f.UserSets("connection", "Cable/DSL behind a router");
                     f.UserSets("checkip", "https://checkip.amazonaws.com");
                 },
                 With({"connection", "checkip", "checkevery", "checkip6"}),
                 "connection=1\ncheckip=https://checkip.amazonaws.com\nlog=1\nnotify=1\nwatch=1\n"},
        PickCase{"RouterWithAServiceOfTheUsersOwn", "connection=1\nnotify=1\n",
                 [](ScriptedForm& f) {
                     // The order of steps matters: the router pick brings up checkip, and "Other"
                     // there brings up checkipurl. The file gets the typed address under checkip,
                     // not the word "Other".
                     f.UserSets("connection", "Cable/DSL behind a router");
                     f.UserSets("checkip", "Other");
                     f.UserSets("checkipurl", "http://ip.example.net/plain");
                     f.UserSets("checkevery", "600");
                 },
                 With({"connection", "checkip", "checkipurl", "checkevery", "checkip6"}),
                 "connection=1\nnotify=1\ncheckip=http://ip.example.net/plain\ncheckevery=600\nlog=1\nwatch=1\n"},
        PickCase{"CableFromRouterDropsTheService",
                 "connection=1\ncheckip=http://ip.example.net/plain\nlog=1\nnotify=1\nwatch=1\n",
                 [](ScriptedForm& f) { f.UserSets("connection", "Cable/DSL"); }, With({"connection", "checkip6"}),
                 "connection=1\nlog=1\nnotify=1\nwatch=1\n"},
        PickCase{"AnIpv6ServiceOnCable", "connection=1\n",
                 [](ScriptedForm& f) { f.UserSets("checkip6", "https://api6.ipify.org"); },
                 With({"connection", "checkevery", "checkip6"}),
                 "connection=1\ncheckip6=https://api6.ipify.org\nlog=1\nnotify=1\nwatch=1\n"},
        PickCase{"AnUpdateServiceSetAndOneCleared", "connection=0\nservice=http://old.example.net\n",
                 [](ScriptedForm& f) { f.UserSets("service", ""); }, With({"connection"}),
                 "connection=0\nlog=1\nnotify=1\nwatch=1\n"},
        PickCase{"AnUpdateServiceSet", "connection=0\n",
                 [](ScriptedForm& f) { f.UserSets("service", "https://members.example.net:8443"); },
                 With({"connection"}),
                 "connection=0\nservice=https://members.example.net:8443\nlog=1\nnotify=1\nwatch=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Paths are UTF-8 on both builds; the dialog shows them in the program's own text, which on
// Windows is the ANSI code page.
TEST_F(ProgramSettings, TheSettingsFilesPathShowsInTheProgramsOwnText) {
    const std::string path = folder.PathOf("caf\xC3\xA9.INI");
    // The window is started once and the dialog opened twice on it, so the path must come out the
    // same after an earlier opening.
    for (int opening = 0; opening < 2; ++opening) {
        if (!window) {
            Start(path);
        }
        ScriptedForm& form = Open([](ScriptedForm&) { return FormResult::Cancelled; });
        // Each side is decoded with its own codec and compared as UTF-16. Comparing bytes would
        // fail where the program's text is not UTF-8, as the accented letter is two bytes in the
        // path.
        EXPECT_EQ(codec.ToUtf16(form.Text("file")), platform::Utf8Codec().ToUtf16(path));
    }
}

TEST_F(ProgramSettings, OpensWithTheStoredPicksAndTheOptInBoxesTickedWhenAbsent) {
    // connection=1 together with a checkip key must open as the router pick, and an address that
    // is not in the list as "Other" with the address in checkipurl.
    WriteSettings("[config]\nconnection=1\ncheckip=http://ip.example.net/plain\ncheckevery=120\nlog=0\nwatch=1\n" +
                  std::string(kHosts));
    Start();
    ScriptedForm& form = Open([](ScriptedForm&) { return FormResult::Cancelled; });
    EXPECT_EQ(form.Text("connection"), "Cable/DSL behind a router");
    EXPECT_EQ(form.Text("checkip"), "Other");
    EXPECT_EQ(form.Text("checkipurl"), "http://ip.example.net/plain");
    EXPECT_EQ(form.Text("checkevery"), "120");
    EXPECT_EQ(form.Text("log"), "0") << "as stored";
    EXPECT_EQ(form.Text("watch"), "1") << "as stored";
    EXPECT_EQ(form.Text("notify"), "1") << "absent: offered ticked";
    EXPECT_EQ(form.Text("file"), SettingsPath());
    EXPECT_NE(form.Field("log").field.hint.find(folder.PathOf("quorvik.log")), std::string::npos)
        << "the log file is named";

    // A file with none of the other keys: a known service ready for the pick, 300 seconds.
    WriteSettings(kHosts);
    dialogs.AnswerQuestion(platform::Answer::No); // the start asks: cable/DSL
    // The first window goes before the second starts, so the picks checked below come from a fresh
    // start on the rewritten file.
    window.reset();
    Start();
    ScriptedForm& fresh = Open([](ScriptedForm&) { return FormResult::Cancelled; });
    EXPECT_EQ(fresh.Text("connection"), "Cable/DSL");
    EXPECT_EQ(fresh.Text("checkip"), "https://api.ipify.org");
    EXPECT_EQ(fresh.Text("checkevery"), "300");
    // Three boxes in one comparison: with notify alone unticked the text would be "101".
    EXPECT_EQ(fresh.Text("log") + fresh.Text("notify") + fresh.Text("watch"), "111");
    EXPECT_FALSE(fresh.ButtonEnabled("test")) << "nothing to test without a router";
}

TEST_F(ProgramSettings, UntickedBoxesAreWrittenAsZeroAndANewLogStartsAtOnce) {
    WriteSettings("[config]\nconnection=0\n" + std::string(kHosts));
    Start();
    Open([](ScriptedForm& form) {
        // The log box is not touched: its key is absent, so it is offered ticked and OK turns the
        // log on.
        form.UserSets("notify", "0");
        form.UserSets("watch", "0");
        return form.UserAccepts().empty() ? FormResult::Accepted : FormResult::Cancelled;
    });
    // The zeros must be in the file, because a key left out would be offered ticked at the next
    // opening.
    EXPECT_EQ(SettingsText(), "[config]\nconnection=0\nlog=1\nnotify=0\nwatch=0\n" + std::string(kHosts));
    EXPECT_EQ(window->DebugLog.LogPath(), folder.PathOf("quorvik.log")) << "without waiting for a tick";
}

// The words are matched as a beginning, so a row may stop before the detailed reason. The focused
// text is the id of the field that has the focus after the refusal.
struct RefusalCase {
    const char* name;
    std::function<void(ScriptedForm&)> steps;
    std::string words;
    std::string focused;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class Refusal : public ProgramSettings, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, KeepsTheDialogOpenWithWordsAndWritesNothing) {
    WriteSettings("[config]\nconnection=1\n" + std::string(kHosts));
    Start();
    // The file lacks log, notify and watch, which an accepted OK would add, so even a save without
    // other changes would show in the comparison at the end.
    const std::string before = SettingsText();
    Open([&](ScriptedForm& form) {
        GetParam().steps(form);
        EXPECT_THAT(form.UserAccepts(), StartsWith(GetParam().words));
        EXPECT_THAT(form.Outcome(), StartsWith(GetParam().words));
        EXPECT_EQ(form.Focused(), GetParam().focused);
        EXPECT_THAT(form.UserAccepts(), StartsWith(GetParam().words)) << "until the user mends it";
        return FormResult::Cancelled;
    });
    EXPECT_EQ(SettingsText(), before);
}

// Rows that fill checkip or checkevery need this first, since plain cable shows neither. It stands
// at namespace scope so that their captureless lambdas can call it.
const auto kRouter = [](ScriptedForm& form) { form.UserSets("connection", "Cable/DSL behind a router"); };

INSTANTIATE_TEST_SUITE_P(
    Refusals, Refusal,
    ::testing::Values(
        RefusalCase{"UpdateServiceWithoutAScheme",
                    [](ScriptedForm& f) { f.UserSets("service", "members.example.net"); },
                    "The update service cannot be used: ", "service"},
        RefusalCase{"UpdateServiceWithAPath",
                    [](ScriptedForm& f) { f.UserSets("service", "https://members.example.net/nic/update"); },
                    "The update service cannot be used: ", "service"},
        RefusalCase{"CheckEveryBelowAMinute",
                    [](ScriptedForm& f) {
                        kRouter(f);
                        // The highest value under the limit of 60.
                        f.UserSets("checkevery", "59");
                    },
                    "Ask the check-IP service every 60 to 86400 seconds.", "checkevery"},
        RefusalCase{"OtherServiceWithoutAnAddress",
                    [](ScriptedForm& f) {
                        kRouter(f);
                        // The address is left empty, and the focus must land on that empty field
                        // rather than on the list.
                        f.UserSets("checkip", "Other");
                    },
                    "Enter the address of the check-IP service, or pick one of the list.", "checkipurl"},
        RefusalCase{"Ipv6ServiceWithoutAScheme", [](ScriptedForm& f) { f.UserSets("checkip6", "api6.example.net"); },
                    "The IPv6 check-IP service's address must begin with http:// or https://.", "checkip6"},
        RefusalCase{"OtherServiceWithoutAScheme",
                    [](ScriptedForm& f) {
                        kRouter(f);
                        f.UserSets("checkip", "Other");
                        f.UserSets("checkipurl", "ip.example.net");
                    },
                    "The check-IP service's address must begin with http:// or https://.", "checkipurl"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramSettings, AConnectionChangeTakesEffectAtTheNextTick) {
    SetAddress("198.51.100.7");
    // There is no host section, so no update is sent and Sent() counts the check-IP asks alone.
    WriteSettings("[config]\nconnection=0\n");
    Start();
    Tick();
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.Text(), "127.0.0.1") << "dial-up without a link";
    Open([](ScriptedForm& form) {
        form.UserSets("connection", "Cable/DSL");
        return form.UserAccepts().empty() ? FormResult::Accepted : FormResult::Cancelled;
    });
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.Text(), "198.51.100.7");

    // And back behind a router: the public address from the check-IP service at the next tick.
    Open([](ScriptedForm& form) {
        form.UserSets("connection", "Cable/DSL behind a router");
        return form.UserAccepts().empty() ? FormResult::Accepted : FormResult::Cancelled;
    });
    Tick();
    ASSERT_EQ(Sent(), 1u);
    // The user picked no service, so the one offered by default is asked, with "/" as the path of
    // its bare address.
    EXPECT_EQ(http.requests.back().url, "https://api.ipify.org/");
    Answer("203.0.113.7\n");
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.Text(), "203.0.113.7");
}

TEST_F(ProgramSettings, AWriteThatFailsIsShownAsAddAndEditShowIt) {
    WriteSettings("[config]\nconnection=1\n" + std::string(kHosts));
    Start();
    const std::string before = SettingsText();
    // Set after Start, so that the failure falls on the dialog's own save.
    files.refuseWrites = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        OpenAndAccept();
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().kind, "warning");
        EXPECT_EQ(dialogs.shown.back().title, "Cannot Save Settings");
        // The absent log key is offered ticked, so a save that worked would have started the log
        // here.
        EXPECT_EQ(window->DebugLog.LogPath(), "") << "the log stays off";
    }
    EXPECT_EQ(SettingsText(), before);
}

TEST_F(ProgramSettings, OpenFolderOpensTheSettingsFilesFolderOrSaysWhyNot) {
    WriteSettings("[config]\nconnection=1\n");
    Start();
    Open([&](ScriptedForm& form) {
        form.UserPresses("folder");
        EXPECT_EQ(form.Outcome(), "");
        // The next attempt fails, yet it is recorded as well, hence the two entries expected
        // below.
        folders.opens = false;
        form.UserPresses("folder");
        EXPECT_EQ(form.Outcome(), "Cannot open the folder " + FolderOf(SettingsPath(), "/") + " in the file manager.");
        return FormResult::Cancelled;
    });
    EXPECT_THAT(folders.opened, ElementsAre(FolderOf(SettingsPath(), "/"), FolderOf(SettingsPath(), "/")));
    EXPECT_EQ(folders.opened.front(), folder.PathOf(""));
}

// The Test button asks the picked service once, on the connection that the updates share.
class CheckIpTest : public ProgramSettings {
protected:
    // The private interface address is not the public one, so the cycle has to ask checkip.test.
    // All three box keys are present. Without hosts no update is ever due. The first ask waits for
    // the caller's Tick.
    void StartBehindARouter(const std::string& hosts = "") {
        SetAddress("192.168.1.20");
        WriteSettings("[config]\nconnection=1\ncheckip=http://checkip.test/\nlog=1\nnotify=1\nwatch=1\n" + hosts);
        Start();
    }
    // Opens the dialog behind a router with the service of the user's own at `url`.
    void PickOwnService(ScriptedForm& form, const std::string& url) {
        // ASSERT_EQ returns from the function it stands in, which is why this helper is void; the
        // calling script goes on after a failure.
        ASSERT_EQ(form.Text("connection"), "Cable/DSL behind a router");
        form.UserSets("checkip", "Other");
        form.UserSets("checkipurl", url);
    }
};

TEST_F(CheckIpTest, TellsTheAddressFoundOrWhatFailedTwiceInARowAndKeepsNothing) {
    StartBehindARouter();
    Tick();
    Answer("203.0.113.9"); // the cycle's own ask
    Tick();
    const std::string before = SettingsText();
    // The cycle has already sent its ask, so the trial's requests are counted from here.
    const std::size_t sentBefore = Sent();
    Open([&](ScriptedForm& form) {
        PickOwnService(form, "http://trial.test/");
        form.UserPresses("test");
        EXPECT_EQ(form.Outcome(), "Asking the service...");
        EXPECT_EQ(Sent(), sentBefore + 1);
        EXPECT_EQ(http.requests.back().url, "http://trial.test/");
        Tick(); // ticks go on while it asks: no update, no ask of the cycle's own
        EXPECT_EQ(Sent(), sentBefore + 1);
        // The address is picked out of the page's text; the reply need not be a bare address.
        Answer("<html><body>Current IP Address: 203.0.113.7</body></html>");
        EXPECT_EQ(form.Outcome(), "Your public address is 203.0.113.7");

        form.UserPresses("test");
        EXPECT_EQ(Sent(), sentBefore + 2);
        EXPECT_TRUE(http.Reply(HttpTransportResult::HostNotFound));
        EXPECT_EQ(form.Outcome(), "The service's name was not found: check its address and the network connection.");
        form.UserPresses("test");
        Answer("192.168.1.20");
        EXPECT_EQ(form.Outcome(), "The service answered, but not with one public address (Not a public address: "
                                  "192.168.1.20): pick another service.");
        form.UserPresses("test");
        Answer("Not found", 404);
        EXPECT_EQ(form.Outcome(),
                  "The service answered with an error (HTTP 404): check its address, or pick another service.");
        form.UserPresses("test");
        EXPECT_TRUE(http.Reply(HttpTransportResult::CertificateRefused));
        EXPECT_EQ(form.Outcome(), "The service cannot be asked securely (Certificate Not Trusted: refused by this "
                                  "computer's checks): pick another service.");
        return FormResult::Cancelled;
    });
    // The dialog was cancelled, so the typed trial address must not reach the file.
    EXPECT_EQ(SettingsText(), before);
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.Text(), "203.0.113.9") << "the cycle's address is its own";
    EXPECT_FALSE(http.Waiting());
    EXPECT_THAT(Debug(), IsEmpty());
}

TEST_F(CheckIpTest, WaitsWhileAnUpdateIsUnderWayAndEndsWithTheDialog) {
    StartBehindARouter("[alpha]\npassword=pw\n");
    Tick();
    Answer("203.0.113.9");
    Tick();
    // The answered ask gave the cycle its address, and the tick after it began alpha's update,
    // which now holds the connection.
    ASSERT_TRUE(window->Update.UpdateBusy);
    const std::size_t update = Sent();
    Open([&](ScriptedForm& form) {
        form.UserPresses("test");
        EXPECT_EQ(form.Outcome(), "Waiting for the update under way to finish...");
        Tick();
        EXPECT_EQ(Sent(), update) << "the update keeps the connection";
        // This reply ends the update, and the tick after it sends the waiting ask to the stored
        // service, as the form's pick was not changed.
        Answer("1015");
        Tick();
        EXPECT_EQ(Sent(), update + 1);
        EXPECT_EQ(http.requests.back().url, "http://checkip.test/");
        Answer("203.0.113.7");
        EXPECT_EQ(form.Outcome(), "Your public address is 203.0.113.7");

        // Asked again, and the dialog closes while the ask runs.
        form.UserPresses("test");
        EXPECT_EQ(form.Outcome(), "Asking the service...");
        return FormResult::Cancelled;
    });
    EXPECT_FALSE(http.Waiting()) << "the dialog's ask ends with it";
    EXPECT_EQ(Read("config", "checkip"), "http://checkip.test/");
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.Text(), "203.0.113.9");
}

TEST_F(CheckIpTest, WaitsForTheCyclesOwnAskAndGivesWayToUpdateHost) {
    StartBehindARouter("[alpha]\npassword=pw\n");
    Tick();
    ASSERT_TRUE(http.Waiting()); // the cycle's own ask
    // Chosen before the dialog opens, for the cmdUpdate click made from inside the script.
    controls.lstStatusHosts.UserSelect("alpha");
    Open([&](ScriptedForm& form) {
        PickOwnService(form, "http://trial.test/");
        form.UserPresses("test");
        EXPECT_EQ(form.Outcome(), "Waiting for the address check under way to finish...");
        Answer("203.0.113.9");
        Tick(); // the trial goes before the update that the new address makes due
        EXPECT_EQ(http.requests.back().url, "http://trial.test/");
        EXPECT_FALSE(window->Update.UpdateBusy);

        // The user's update takes the connection; the trial asks again once it is over.
        controls.cmdUpdate.Click();
        EXPECT_TRUE(window->Update.UpdateBusy);
        const std::size_t sent = Sent();
        Tick();
        EXPECT_EQ(Sent(), sent);
        Answer("1015");
        Tick();
        EXPECT_EQ(http.requests.back().url, "http://trial.test/");
        Answer("203.0.113.7");
        EXPECT_EQ(form.Outcome(), "Your public address is 203.0.113.7");
        return FormResult::Cancelled;
    });
    EXPECT_EQ(Read("alpha", "pointsto"), "203.0.113.9");
}

TEST_F(CheckIpTest, TellsTheIpv6AddressThatItsServiceGives) {
    StartBehindARouter();
    Open([&](ScriptedForm& form) {
        form.UserSets("checkip6", "http://trial6.test/");
        // The same service gives an IPv6 address first and an IPv4 address second. The first
        // result is looked for among all outcomes, because the second has replaced it as the
        // latest.
        for (int ask = 0; ask < 2; ++ask) {
            form.UserPresses("test6");
            EXPECT_EQ(http.requests.back().url, "http://trial6.test/");
            Answer(ask == 0 ? "2a01:4f8:c0c:1::7\n" : "203.0.113.7");
        }
        EXPECT_THAT(form.Outcomes(), ::testing::Contains("Your public IPv6 address is 2a01:4f8:c0c:1::7"));
        EXPECT_EQ(form.Outcome(), "The service answered, but not with one public address (Not an IPv6 address: "
                                  "203.0.113.7): pick another service.");
        return FormResult::Cancelled;
    });
    EXPECT_EQ(Read("config", "checkip6"), "<none>");
}

TEST_F(CheckIpTest, AnAddressThatCannotBeAskedIsToldAtOnce) {
    StartBehindARouter();
    Open([&](ScriptedForm& form) {
        PickOwnService(form, "ftp://trial.test/");
        form.UserPresses("test");
        EXPECT_EQ(form.Outcome(), "The service's address must begin with http:// or https://.");
        return FormResult::Cancelled;
    });
    // No tick is run, so the cycle has asked nothing either, and an empty list shows that the
    // address was turned down before any request.
    EXPECT_THAT(http.requests, IsEmpty());
}

} // namespace
} // namespace quorvik::test
