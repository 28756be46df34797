#include "MainWindowFixture.h"
#include "support/Utf16Bytes.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

namespace quorvik::test {
namespace {

using platform::HttpTransportResult;
using platform::Picture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The update cycle on cable/DSL: the host name resolves to whatever SetAddress said.
class UpdateCycle : public CycleFixture {
protected:
    void StartWith(const std::string& hosts) {
        WriteSettings("[config]\nconnection=1\n" + hosts);
        Start();
    }
    // The picture the notification area shows now (0 before any add).
    Picture TrayPicture() const {
        return trayShell.calls.empty() ? Picture::None : static_cast<Picture>(trayShell.calls.back().data.hIcon);
    }
    std::string TrayTip() const {
        return trayShell.calls.empty() ? "" : std::string(trayShell.calls.back().data.szTip);
    }
    std::string SentQuery(std::size_t request) const { return http.requests.at(request).url; }
};

TEST_F(UpdateCycle, AFileSavedAsUnicodeIsReadAndEachUpdateWritesItInUtf16Le) {
    WriteSettings(Utf16LeFile("[config]\r\nconnection=1\r\n[alpha]\r\npassword=pw\r\n"));
    clock.now = {2003, 3, 5, 14, 7};
    Start();
    EXPECT_THAT(dialogs.shown, IsEmpty()) << "the stored connection type was read";
    EXPECT_THAT(controls.lstHosts.Items(), ElementsAre("alpha"));
    for (const char* address : {"10.0.0.7", "10.0.0.8"}) {
        SetAddress(address);
        Tick();
        ASSERT_EQ(http.requests.size(), address[7] == '7' ? 1u : 2u);
        Answer("1015");
        EXPECT_EQ(SettingsText(), Utf16LeFile("[config]\r\nconnection=1\r\n[alpha]\r\npassword=pw\r\nlasttried=" +
                                              std::string(address) +
                                              "\r\nlastupdate=Mar 5 2003 14:07\r\npointsto=" + address + "\r\n"));
    }
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", "   Host points to: 10.0.0.7",
                                     "Updating Host: \"alpha\"", "   Host points to: 10.0.0.8"));
}

TEST_F(UpdateCycle, WithLogOnEveryDebugLineAlsoGoesDatedToTheLogBesideTheSettingsFile) {
    const std::string log = folder.PathOf("quorvik.log");
    for (const char* address : {"10.0.0.7", "10.0.0.8"}) {
        SCOPED_TRACE(address); // a second run goes on at the end of the first one's log
        SetAddress(address);
        StartWith("log=1\n[alpha]\npassword=pw\n");
        Tick();
        Answer("1015");
        window.reset();
    }
    EXPECT_EQ(ReadWholeFile(log), "2003-03-05 14:07 Updating Host: \"alpha\"\n"
                                  "2003-03-05 14:07    Host points to: 10.0.0.7\n"
                                  "2003-03-05 14:07 Updating Host: \"alpha\"\n"
                                  "2003-03-05 14:07    Host points to: 10.0.0.8\n");
#if !defined(_WIN32)
    EXPECT_EQ(FileMode(log), 0600u);
#endif
    EXPECT_EQ(Debug().size(), 4u);
}

TEST_F(UpdateCycle, WithoutLogNothingIsWrittenUntilTheKeyIsSetAndThenFromTheNextTickOn) {
    SetAddress("10.0.0.7");
    StartWith("[alpha]\npassword=pw\n");
    Tick();
    Answer("1015");
    EXPECT_THAT(folder.Names(), ElementsAre("quorvik.INI"));
    WriteSettings("[config]\nconnection=1\nlog=1\n[alpha]\npassword=pw\n");
    SetAddress("10.0.0.8");
    Tick();
    Answer("1015");
    EXPECT_EQ(ReadWholeFile(folder.PathOf("quorvik.log")), "2003-03-05 14:07 Updating Host: \"alpha\"\n"
                                                           "2003-03-05 14:07    Host points to: 10.0.0.8\n");
    WriteSettings("[config]\nconnection=1\nlog=0\n[alpha]\npassword=pw\n");
    SetAddress("10.0.0.9");
    Tick();
    Answer("1015");
    EXPECT_EQ(ReadWholeFile(folder.PathOf("quorvik.log")).find("10.0.0.9"), std::string::npos);
    EXPECT_EQ(Debug().size(), 6u);
}

TEST_F(UpdateCycle, ALogThatCannotBeWrittenIsToldOnceAndTheUpdatesGoOn) {
    // A folder where the log would be: no file can be opened there.
    std::filesystem::create_directory(folder.PathOf("quorvik.log"));
    for (const char* address : {"10.0.0.7", "10.0.0.8"}) {
        SetAddress(address);
        if (Debug().empty()) {
            StartWith("log=1\n[alpha]\npassword=pw\n");
        }
        Tick();
        Answer("1015");
        EXPECT_EQ(Read("alpha", "pointsto"), address);
    }
    ASSERT_EQ(Debug().size(), 5u);
    EXPECT_EQ(Debug()[0], "Updating Host: \"alpha\"");
    EXPECT_THAT(Debug()[1], ::testing::StartsWith("Cannot Write Log: "));
    EXPECT_THAT(Debug(), ::testing::Contains("   Host points to: 10.0.0.8"));
}

TEST_F(UpdateCycle, WithWatchASectionAddedOrRemovedByHandIsListedOrDroppedAtTheNextTick) {
    SetAddress("10.0.0.7");
    StartWith("watch=1\n[alpha]\npassword=pw\n");
    Tick();
    Answer("1015");
    const std::string config = "[config]\nconnection=1\nwatch=1\n";
    const std::string alphaDone = "[alpha]\npassword=pw\nlasttried=10.0.0.7\npointsto=10.0.0.7\n";
    // Added by hand, twice in a row: listed in both lists and updated at the next tick.
    WriteSettings(config + alphaDone + "[beta]\npassword=pb\n[Gamma]\n");
    Tick();
    EXPECT_THAT(controls.lstHosts.Items(), ElementsAre("alpha", "beta", "Gamma"));
    EXPECT_THAT(controls.lstStatusHosts.Items(), ElementsAre("alpha", "beta", "Gamma"));
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_THAT(SentQuery(1), HasSubstr("username=beta"));
    Answer("1015");
    Tick();
    ASSERT_EQ(http.requests.size(), 3u);
    EXPECT_THAT(SentQuery(2), HasSubstr("username=Gamma"));
    Answer("1015");
    // Removed by hand, one while its update is under way: gone from both lists, and its reply
    // writes nothing back.
    SetAddress("10.0.0.8");
    Tick();
    ASSERT_EQ(http.requests.size(), 4u);
    EXPECT_THAT(SentQuery(3), HasSubstr("username=alpha"));
    WriteSettings(config + "[Gamma]\n");
    Tick();
    EXPECT_THAT(controls.lstHosts.Items(), ElementsAre("Gamma"));
    EXPECT_THAT(controls.lstStatusHosts.Items(), ElementsAre("Gamma"));
    Answer("1015");
    EXPECT_EQ(Read("alpha", "pointsto"), "<none>");
    Tick();
    ASSERT_EQ(http.requests.size(), 5u);
    EXPECT_THAT(SentQuery(4), HasSubstr("username=Gamma"));
    Answer("1015");
    EXPECT_EQ(Read("Gamma", "pointsto"), "10.0.0.8");
    EXPECT_EQ(Read("beta", "password"), "<none>");
}

TEST_F(UpdateCycle, WithoutWatchASectionAddedByHandWaitsForTheNextStart) {
    SetAddress("10.0.0.7");
    StartWith("[alpha]\npassword=pw\n");
    Tick();
    Answer("1015");
    WriteSettings("[config]\nconnection=1\n[alpha]\npassword=pw\nlasttried=10.0.0.7\npointsto=10.0.0.7\n"
                  "[beta]\npassword=pb\n");
    Tick();
    Tick();
    EXPECT_THAT(controls.lstHosts.Items(), ElementsAre("alpha"));
    EXPECT_EQ(http.requests.size(), 1u);
}

TEST_F(UpdateCycle, WithNoHostsATickOnlyRefreshesFieldTipAndIcon) {
    SetAddress("10.0.0.7");
    StartWith("");
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.Text(), "10.0.0.7");
    EXPECT_EQ(TrayTip(), "10.0.0.7");
    // Green needs only a known address, not a host.
    EXPECT_EQ(TrayPicture(), Picture::TrafficLightGreen);
    EXPECT_THAT(http.requests, IsEmpty());
    EXPECT_THAT(Debug(), IsEmpty());
}

TEST_F(UpdateCycle, WithoutAUsableAddressTheIconKeepsItsFirstPictureAndNothingIsSent) {
    // Dial-up with no link: the detector has no address.
    WriteSettings("[config]\nconnection=0\n[alpha]\npassword=pw\n");
    Start();
    for (int i = 0; i < 3; ++i) {
        Tick();
    }
    EXPECT_EQ(controls.txtCurrentIP.Text(), "127.0.0.1");
    EXPECT_EQ(TrayTip(), "127.0.0.1");
    EXPECT_EQ(TrayPicture(), Picture::TrafficLightUnlit);
    EXPECT_THAT(http.requests, IsEmpty());
    // Nothing was recorded as tried, so alpha remains due for the first real address.
    EXPECT_EQ(Read("alpha", "lasttried"), "<none>");
}

TEST_F(UpdateCycle, ANeverTriedHostIsUpdatedAtTheFirstTickWithAnAddress) {
    SetAddress("10.0.0.7");
    clock.now = {2003, 3, 5, 14, 7};
    StartWith("[alpha]\npassword=pw\n");
    Tick();
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\""));
    // Both values are already stored while the request is still unanswered. This is what keeps a
    // failed attempt from being repeated at each tick.
    EXPECT_EQ(Read("alpha", "lasttried"), "10.0.0.7");
    EXPECT_EQ(Read("alpha", "lastupdate"), "Mar 5 2003 14:07");
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(SentQuery(0),
              "http://update.test:8080/cgi-bin/cgi_updateip.exe?username=alpha&password=pw&IPAddress=10.0.0.7");
    EXPECT_TRUE(window->Update.UpdateBusy);
    EXPECT_EQ(window->Update.UpdatingHost, "alpha");

    Answer("<html><body>1015</body></html>");
    // The code is found inside the HTML markup, and only now is "pointsto" written.
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", "   Host points to: 10.0.0.7"));
    EXPECT_EQ(Read("alpha", "pointsto"), "10.0.0.7");
    EXPECT_FALSE(window->Update.UpdateBusy);
    Tick();
    EXPECT_EQ(http.requests.size(), 1u) << "a confirmed host rests until the address changes";
}

TEST_F(UpdateCycle, DueHostsStartOnePerTickInListOrderEachAfterThePreviousEnded) {
    SetAddress("10.0.0.7");
    // The file order is charlie, alpha, Bravo, but the updates run alpha, Bravo, charlie: the list
    // is sorted without regard to case.
    StartWith("[charlie]\npassword=c\n[alpha]\npassword=a\n[Bravo]\npassword=b\n");
    Tick();
    Tick(); // in flight: the tick refreshes and starts nothing
    ASSERT_EQ(http.requests.size(), 1u);
    Answer("1015");
    Tick();
    ASSERT_EQ(http.requests.size(), 2u);
    Answer("1015");
    Tick();
    ASSERT_EQ(http.requests.size(), 3u);
    Answer("1015");
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", "   Host points to: 10.0.0.7",
                                     "Updating Host: \"Bravo\"", "   Host points to: 10.0.0.7",
                                     "Updating Host: \"charlie\"", "   Host points to: 10.0.0.7"));
}

TEST_F(UpdateCycle, AFailedAttemptIsNotRepeatedForTheSameAddressButTheButtonRetriesAtOnce) {
    SetAddress("10.0.0.7");
    StartWith("[alpha]\npassword=wrong\n");
    Tick();
    // The answer is a refusal, so "pointsto" stays unset while "lasttried" is 10.0.0.7. That match
    // alone makes the following ticks pass over alpha.
    Answer("1002");
    for (int i = 0; i < 3; ++i) {
        Tick();
    }
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(Debug().back(), "   Invalid Password");

    controls.lstStatusHosts.UserSelect("alpha");
    // The button does not ask whether the host is due, so it sends the same address again.
    controls.cmdUpdate.Click();
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(Debug().back(), "Updating Host: \"alpha\"");
}

TEST_F(UpdateCycle, AnAddressThatComesBackToTheConfirmedOneIsNotSentAgain) {
    SetAddress("10.0.0.7");
    StartWith("[alpha]\npassword=pw\n");
    Tick();
    Answer("1015");
    SetAddress("10.0.0.8");
    Tick();
    ASSERT_EQ(http.requests.size(), 2u);
    Answer("1002"); // the update for .8 did not succeed
    SetAddress("10.0.0.7");
    Tick();
    Tick();
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(Read("alpha", "pointsto"), "10.0.0.7");
}

TEST_F(UpdateCycle, TheButtonDoesNothingWithoutASelectionOrDuringAnExchange) {
    SetAddress("10.0.0.7");
    StartWith("[alpha]\npassword=pw\n[bravo]\npassword=pw\n");
    controls.cmdUpdate.Click();
    EXPECT_THAT(Debug(), IsEmpty());
    Tick(); // alpha in flight
    controls.lstStatusHosts.UserSelect("bravo");
    // Bravo is due and selected, yet the click leaves no request and no debug line while alpha is
    // in flight.
    controls.cmdUpdate.Click();
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\""));
}

TEST_F(UpdateCycle, TheButtonSendsWhateverTheFieldShowsEvenWithoutAUsableAddress) {
    WriteSettings("[config]\nconnection=0\n[alpha]\npassword=pw\n");
    Start();
    Tick();
    controls.lstStatusHosts.UserSelect("alpha");
    controls.cmdUpdate.Click();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_THAT(SentQuery(0), HasSubstr("&IPAddress=127.0.0.1"));
    EXPECT_EQ(Read("alpha", "lasttried"), "127.0.0.1");
}

TEST_F(UpdateCycle, TheIconStaysGreenWhenTheAddressIsLostAfterItWasKnown) {
    // Dial-up: a link with an address, then none.
    WriteSettings("[config]\nconnection=0\n");
    // One report only: once it is used up, the detector has no address to give.
    dialup.reports = {std::string("10.0.0.5")};
    Start();
    // The detector's first poll and the first update tick fall on the same second.
    Tick();
    Tick();
    EXPECT_EQ(TrayPicture(), Picture::TrafficLightGreen);
    Tick();
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.Text(), "127.0.0.1");
    EXPECT_EQ(TrayPicture(), Picture::TrafficLightGreen);
}

TEST_F(UpdateCycle, ATickDuringAnExchangeRefreshesTheAddressAndTheSuccessStoresTheNewOne) {
    SetAddress("10.0.0.7");
    StartWith("[alpha]\npassword=pw\n");
    Tick();
    SetAddress("10.0.0.9");
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.Text(), "10.0.0.9");
    EXPECT_EQ(TrayTip(), "10.0.0.9");
    EXPECT_EQ(http.requests.size(), 1u);
    Answer("1015");
    EXPECT_EQ(Debug().back(), "   Host points to: 10.0.0.9");
    EXPECT_EQ(Read("alpha", "pointsto"), "10.0.0.9");
}

TEST_F(UpdateCycle, TextTypedIntoTheAddressFieldIsNeitherSentNorStored) {
    // The field shows the cycle's address; what the user types there stands for no address.
    SetAddress("10.0.0.7");
    StartWith("[alpha]\npassword=pw\n");
    Tick();
    controls.txtCurrentIP.value = "typed by the user";
    Answer("1015");
    EXPECT_EQ(Debug().back(), "   Host points to: 10.0.0.7");
    EXPECT_EQ(Read("alpha", "pointsto"), "10.0.0.7");

    controls.lstStatusHosts.UserSelect("alpha");
    controls.cmdUpdate.Click();
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_THAT(SentQuery(1), ::testing::EndsWith("&IPAddress=10.0.0.7"));
    EXPECT_EQ(Read("alpha", "lasttried"), "10.0.0.7");
    Answer("1015");
    EXPECT_EQ(Read("alpha", "pointsto"), "10.0.0.7");
}

TEST_F(UpdateCycle, TheEmptyAddressOfAFailedLookupIsTriedOnce) {
    SetAddress(""); // the host name does not resolve
    StartWith("[alpha]\npassword=pw\n");
    Tick();
    EXPECT_EQ(controls.txtCurrentIP.Text(), "");
    EXPECT_EQ(TrayPicture(), Picture::TrafficLightGreen);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_THAT(SentQuery(0), ::testing::EndsWith("&IPAddress="));
    Answer("1015");
    Tick();
    EXPECT_EQ(http.requests.size(), 1u);
}

TEST_F(UpdateCycle, ASettingsFileThatCannotBeWrittenIsReportedEverySecondAndNothingIsSent) {
    SetAddress("10.0.0.7");
    StartWith("[alpha]\npassword=pw\n");
    // The attempt is saved before anything is sent, so a refused write ends it there. "lasttried"
    // stays unset, alpha remains due, and the next tick logs the same two lines again.
    files.refuseWrites = true;
    Tick();
    Tick();
    EXPECT_THAT(Debug(), ElementsAre("Updating Host: \"alpha\"", "   Cannot Save Settings: Read-only file system",
                                     "Updating Host: \"alpha\"", "   Cannot Save Settings: Read-only file system"));
    EXPECT_THAT(http.requests, IsEmpty());
    // The in-flight state has to end on this path too, or later ticks would find an exchange
    // running and start nothing.
    EXPECT_FALSE(window->Update.UpdateBusy);
    files.refuseWrites = false;
    Tick();
    EXPECT_EQ(http.requests.size(), 1u);
}

TEST_F(UpdateCycle, AStatusRefreshWhileTheKeyIsAwaitedSeesTheFileAsItIsThen) {
    SetAddress("10.0.0.7");
    // A sealed password makes the update go through the cipher, which gives the test a moment in
    // the middle of the tick.
    StartWith("[alpha]\npassword=qvk1:sealed[quorvik-password-v1]7077\n");
    controls.lstStatusHosts.UserSelect("alpha");
    std::string shownInTheWait;
    // Runs inside the Tick below, after the cycle has picked alpha and before the request is sent.
    // The appended line falls into alpha's section because that is the last one in the file. Only
    // the status timer is called, so no second update cycle is nested in the first.
    cipher.whileOpening = [&] {
        // Another program confirms the address meanwhile; then a status tick runs in the wait.
        WriteSettings(SettingsText() + "pointsto=10.9.9.9\n");
        window->StatusTimerTimer();
        shownInTheWait = controls.txtPointsTo.Text();
    };
    Tick();
    ASSERT_EQ(http.requests.size(), 1u);
    // The refresh must read the file again and not reuse what the tick read before the wait.
    EXPECT_EQ(shownInTheWait, "10.9.9.9");
}

// An idle tick's reads, the check-IP service's and the walk's, share one look at the file.
TEST_F(UpdateCycle, AnIdleTickLooksAtTheSettingsFileOnce) {
    const struct {
        const char* what;
        const char* hosts;
    } cases[] = {
        {"no hosts", ""},
        {"an up-to-date host", "[alpha]\npassword=a\npointsto=10.0.0.7\nlasttried=10.0.0.7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old window goes before the settings are rewritten, so each row starts from its own
        // file.
        window.reset();
        SetAddress("10.0.0.7");
        StartWith(c.hosts);
        // The first tick may need extra looks to settle, so only the second is counted.
        Tick();
        const int before = files.looks;
        Tick();
        EXPECT_EQ(files.looks - before, 1);
        EXPECT_THAT(http.requests, IsEmpty());
    }
}

// After a walk that found no host due, the next tick may skip the walk only while nothing that
// decides it has changed: each change here must make the very next tick find the host.
struct ChangeAfterAnIdleWalkCase {
    const char* what;
    std::function<void()> change;
    // The host that the next tick must update, or null if the change must start no update.
    const char* updated;
};

TEST_F(UpdateCycle, AnyChangeAfterAWalkThatFoundNothingDueIsSeenAtTheNextTick) {
    const std::string upToDate = "[alpha]\npassword=a\npointsto=10.0.0.7\nlasttried=10.0.0.7\n"
                                 "[bravo]\npassword=b\npointsto=10.0.0.7\nlasttried=10.0.0.7\n";
    const ChangeAfterAnIdleWalkCase cases[] = {
        {"another program marks a host out of date",
         [&] {
             WriteSettings("[config]\nconnection=1\n[alpha]\npassword=a\npointsto=10.0.0.7\n"
                           "lasttried=10.0.0.7\n[bravo]\npassword=b\npointsto=10.0.0.99\nlasttried=10.0.0.99\n");
         },
         "bravo"},
        {"another program adds a host that the lists do not hold",
         [&] { WriteSettings("[config]\nconnection=1\n" + upToDate + "[charlie]\npassword=c\n"); }, nullptr},
        {"the address changes", [this] { SetAddress("10.0.0.8"); }, "alpha"},
        {"the user adds a host",
         [this] {
             // The answers are queued before the click that uses them: the name, the password,
             // then Yes to the question.
             dialogs.AnswerPrompt("charlie");
             dialogs.AnswerPrompt("c");
             dialogs.AnswerQuestion(platform::Answer::Yes);
             controls.cmdAdd.Click();
         },
         "charlie"},
    };
    for (const ChangeAfterAnIdleWalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is destroyed before the controls and the HTTP fake it works with are
        // replaced.
        window.reset();
        controls = {};
        http = {};
        SetAddress("10.0.0.7");
        StartWith(upToDate);
        // The first tick walks the hosts and finds none due; the second is the one that may skip
        // the walk. Only then is the change made.
        Tick();
        Tick();
        ASSERT_THAT(http.requests, IsEmpty());
        c.change();
        Tick();
        // Charlie is in the file but was not there when the lists were filled, so it must not be
        // updated.
        if (c.updated == nullptr) {
            EXPECT_THAT(http.requests, IsEmpty()) << "only listed hosts are walked";
        } else {
            ASSERT_EQ(http.requests.size(), 1u);
            EXPECT_THAT(SentQuery(0), HasSubstr(std::string("username=") + c.updated + "&"));
        }
    }
}

// Sections that a careless editor or a hostile file can hold. None may stop the cycle for the hosts
// after it, nor put a password into a host list or the debug list.
struct OddFileCase {
    const char* name;
    std::string hosts; // after the configuration section
    std::vector<std::string> listed;
    // Test output shows the row's name instead of its raw file text, which can hold control
    // characters.
    friend void PrintTo(const OddFileCase& c, std::ostream* os) { *os << c.name; }
};

class UpdateCycleOddFile : public UpdateCycle, public ::testing::WithParamInterface<OddFileCase> {};

TEST_P(UpdateCycleOddFile, EveryListedHostIsUpdatedInTurnAndNoPasswordIsShown) {
    SetAddress("10.0.0.7");
    StartWith(GetParam().hosts);
    ASSERT_EQ(controls.lstHosts.Items(), GetParam().listed);
    // One tick and one answer for each listed host. If a host stalls the cycle, the request count
    // falls short at that host's turn.
    for (std::size_t i = 0; i < GetParam().listed.size(); ++i) {
        Tick();
        ASSERT_EQ(http.requests.size(), i + 1) << Debug().back();
        Answer("1015");
    }
    // One more tick shows that no host is due a second time.
    Tick();
    EXPECT_EQ(http.requests.size(), GetParam().listed.size());
    for (const std::string& host : GetParam().listed) {
        EXPECT_EQ(Read(host, "pointsto"), "10.0.0.7") << host;
    }
    // The rows use "secret" as the password wherever a damaged section could carry it into a
    // visible line.
    for (const std::string& line : Debug()) {
        EXPECT_THAT(line, ::testing::Not(HasSubstr("secret")));
    }
    EXPECT_FALSE(window->Update.UpdateBusy);
}

using namespace std::string_literals;

// Empty, blank and control-character names are left out of the list, while "[a]b]" is listed as
// "a]b" and "[ spaced ]" without its blanks. "spaced" has no password and must still take its
// turn. The s suffix on the control-character text matters: without it the string would end at the
// \0, just after "[nu".
INSTANTIATE_TEST_SUITE_P(
    Files, UpdateCycleOddFile,
    ::testing::Values(
        OddFileCase{"EmptyAndBlankNames", "[]\npassword=secret\n[ ]\n[alpha]\npassword=pw\n", {"alpha"}},
        OddFileCase{"NamesTheWriterWouldNotMake",
                    "[a]b]\npassword=pw\n[ spaced ]\n[zulu]\npassword=pw\n",
                    {"a]b", "spaced", "zulu"}},
        OddFileCase{"ControlCharactersInNames", "[nu\0l]\npassword=secret\n[t\tab]\n[zulu]\npassword=pw\n"s, {"zulu"}},
        OddFileCase{"LoneCarriageReturns", "[alpha]\rpassword=secret\r[beta]\rpassword=secret\r", {"alpha", "beta"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvik::test
