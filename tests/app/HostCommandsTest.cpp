// The Add, Edit and Delete buttons of the Hosts page, on scripted boxes and a real settings file.

#include "HostCommandsFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using platform::Answer;
using platform::HttpTransportResult;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// ---------------------------------------------------------------------------------------------
// Add

TEST_F(HostCommands, AddThatEndsBeforeYesChangesNothing) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"cancel at the name", {Cancel()}, {"prompt"}},
        {"empty name", {Ok("")}, {"prompt"}},
        {"cancel at the password", {Ok("charlie"), Cancel()}, {"prompt", "prompt"}},
        {"empty password", {Ok("charlie"), Ok("")}, {"prompt", "prompt"}},
        {"no at the question", {Ok("charlie"), Ok("pw"), Reply(Answer::No)}, {"prompt", "prompt", "question"}},
        {"question box failed", {Ok("charlie"), Ok("pw"), Reply(Answer::Failed)}, {"prompt", "prompt", "question"}},
    };
    const std::string before = "[config]\nconnection=1\n[alpha]\npassword=pw\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(before);
        Script(c.steps);
        controls.cmdAdd.Click();
        EXPECT_THAT(Kinds(), ElementsAreArray(c.boxes));
        EXPECT_EQ(dialogs.unscripted, 0);
        EXPECT_EQ(SettingsText(), before);
        ExpectListsAre({"alpha"});
    }
}

TEST_F(HostCommands, AddConfirmedStoresTheProtectedPasswordBeforeTheNameIsListed) {
    StartWith("[bravo]\npassword=x\n[delta]\npassword=y\n");
    std::vector<std::string> fileWhenListed;
    auto watch = [&](const std::string& name) { fileWhenListed.push_back(name + ":" + Read(name, "password")); };
    controls.lstHosts.beforeAdd = watch;
    controls.lstStatusHosts.beforeAdd = watch;
    Script({Ok("Charlie"), Ok("s3cret"), Reply(Answer::Yes)});

    controls.cmdAdd.Click();

    ASSERT_THAT(Kinds(), ElementsAre("prompt", "prompt", "question"));
    const auto& name = dialogs.shown[0].prompt;
    EXPECT_EQ(name.title, "Enter Hostname");
    EXPECT_EQ(name.prompt, "What is the hostname?");
    EXPECT_EQ(name.prefilled, "");
    EXPECT_FALSE(name.masked);
    EXPECT_EQ(name.maxLength, 255);
    const auto& password = dialogs.shown[1].prompt;
    EXPECT_EQ(password.title, "Enter Password");
    EXPECT_EQ(password.prompt, "What is the password?");
    EXPECT_EQ(password.prefilled, "");
    EXPECT_TRUE(password.masked);
    EXPECT_EQ(password.maxLength, 255);
    EXPECT_EQ(dialogs.shown[2].title, "Please Verify");
    EXPECT_EQ(dialogs.shown[2].text, "Add host \"Charlie\" to the list?");

    const std::string sealed = Sealed("s3cret");
    EXPECT_THAT(fileWhenListed, ElementsAre("Charlie:" + sealed, "Charlie:" + sealed));
    EXPECT_THAT(SettingsText(), Not(HasSubstr("s3cret")));
    EXPECT_EQ(StoredPassword("Charlie").state, PasswordStore::State::Protected);
    EXPECT_EQ(StoredPassword("Charlie").value, "s3cret");
    ExpectListsAre({"bravo", "Charlie", "delta"});
}

TEST_F(HostCommands, AddRefusesNamesThatWouldShareOrLoseTheirSectionBeforeAskingThePassword) {
    struct Case {
        std::string name;
        std::string reason; // a part of the box's text
    };
    const Case cases[] = {
        {"ALPHA", "\"alpha\" is in the list already"},
        {"bravo", "\"Bravo\" is in the list already"},
        {"config", "program's own settings"},
        {"CONFIG", "program's own settings"},
        {"Config", "program's own settings"},
        {"a]b", "exactly as typed"},
        {" lead", "exactly as typed"},
        {"trail ", "exactly as typed"},
        {"two\nlines", "control characters"},
        {"cr\r", "control characters"},
        {"tab\there", "control characters"},
        {"bell\a", "control characters"},
        {"del\x7f", "control characters"},
    };
    const std::string before = "[config]\nconnection=1\n[alpha]\npassword=pw\n[Bravo]\npassword=pw\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(before);
        Script({Ok(c.name)});
        controls.cmdAdd.Click();
        ASSERT_THAT(Kinds(), ElementsAre("prompt", "information"));
        EXPECT_EQ(dialogs.shown[1].title, "Cannot Add Host");
        EXPECT_THAT(dialogs.shown[1].text, HasSubstr(c.reason));
        EXPECT_EQ(SettingsText(), before);
        ExpectListsAre({"alpha", "Bravo"});
    }
}

TEST_F(HostCommands, AddTakesNamesThatOnlyLookLikeRefusedOnes) {
    for (const std::string name : {"alpha2", "configs", "[x", "a b", "caf\xc3\xa9", "semi;colon", "a=b"}) {
        SCOPED_TRACE(name);
        Restart("[config]\nconnection=1\n[alpha]\npassword=pw\n");
        Script({Ok(name), Ok("pw"), Reply(Answer::Yes)});
        controls.cmdAdd.Click();
        EXPECT_THAT(Kinds(), ElementsAre("prompt", "prompt", "question"));
        EXPECT_THAT(settingsReader.ReadSections(), ElementsAre("config", "alpha", name));
        EXPECT_EQ(StoredPassword(name).value, "pw");
        EXPECT_EQ(controls.lstHosts.Items(), controls.lstStatusHosts.Items());
        EXPECT_EQ(controls.lstHosts.Count(), 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Edit and Delete

TEST_F(HostCommands, EditAndDeleteWithoutASelectionDoNothing) {
    const std::string before = "[config]\nconnection=1\n[alpha]\npassword=pw\n";
    WriteSettings(before);
    Start();
    controls.lstStatusHosts.UserSelect(0);
    controls.cmdEdit.Click();
    controls.cmdDelete.Click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(SettingsText(), before);
    ExpectListsAre({"alpha"});
}

TEST_F(HostCommands, EditWithTheStoredPasswordUnchangedAsksNothingAndWritesNothing) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "same text");
        const std::string before = "[config]\nconnection=1\n[alpha]\npassword=" + Sealed("Old-pw") + "\n";
        Restart(before);
        controls.lstHosts.UserSelect("alpha");
        Script({cancel ? Cancel() : Ok("Old-pw")});
        controls.cmdEdit.Click();
        ASSERT_THAT(Kinds(), ElementsAre("prompt"));
        const auto& prompt = dialogs.shown[0].prompt;
        EXPECT_EQ(prompt.title, "Enter Password");
        EXPECT_EQ(prompt.prompt, "What is the password?");
        EXPECT_EQ(prompt.prefilled, "Old-pw");
        EXPECT_TRUE(prompt.masked);
        EXPECT_EQ(prompt.maxLength, 255);
        EXPECT_EQ(SettingsText(), before);
    }
}

TEST_F(HostCommands, EditConfirmedStoresTheAnswerProtectedEvenWhenEmpty) {
    struct Case {
        std::string answer;
        Answer confirm;
        std::string stored;
    };
    const Case cases[] = {
        {"", Answer::Yes, ""},
        {"old-pw", Answer::Yes, "old-pw"}, // letter case counts: "Old-pw" was stored
        {"n3w", Answer::No, "Old-pw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Restart("[config]\nconnection=1\n[alpha]\npassword=" + Sealed("Old-pw") + "\n[bravo]\npassword=x\n");
        controls.lstHosts.UserSelect("alpha");
        Script({Ok(c.answer), Reply(c.confirm)});
        controls.cmdEdit.Click();
        ASSERT_THAT(Kinds(), ElementsAre("prompt", "question"));
        EXPECT_EQ(dialogs.shown[1].title, "Please Verify");
        EXPECT_EQ(dialogs.shown[1].text, "Change the password of host \"alpha\"?");
        EXPECT_EQ(StoredPassword("alpha").state, PasswordStore::State::Protected);
        EXPECT_EQ(StoredPassword("alpha").value, c.stored);
        EXPECT_EQ(Read("bravo", "password"), "x");
        ExpectListsAre({"alpha", "bravo"});
    }
}

// A file protected under another account's key: its text must not reach the prompt.
TEST_F(HostCommands, EditOfAnUnreadablePasswordOpensEmptyAndStoresANewOne) {
    const std::string foreign = "qvk1:sealed-by-someone-else";
    const std::string before = "[config]\nconnection=1\n[alpha]\npassword=" + foreign + "\n";
    WriteSettings(before);
    Start();
    controls.lstHosts.UserSelect("alpha");

    Script({Cancel()});
    controls.cmdEdit.Click();
    ASSERT_THAT(Kinds(), ElementsAre("prompt"));
    EXPECT_EQ(dialogs.shown[0].prompt.prefilled, "");
    EXPECT_EQ(SettingsText(), before);

    Script({Ok("fresh"), Reply(Answer::Yes)});
    controls.cmdEdit.Click();
    ASSERT_THAT(Kinds(), ElementsAre("prompt", "prompt", "question"));
    EXPECT_EQ(dialogs.shown[1].prompt.prefilled, "");
    EXPECT_EQ(StoredPassword("alpha").value, "fresh");
    for (const auto& box : dialogs.shown) {
        EXPECT_THAT(box.text + box.prompt.prefilled, Not(HasSubstr("sealed-by-someone-else")));
    }
}

TEST_F(HostCommands, DeleteConfirmedRemovesTheSameNameFromBothListsAndOnlyItsSection) {
    const std::string head =
        "; kept by hand\r\n[config]\r\nconnection=1\r\n\r\n[alpha]\r\npassword=a\r\nodd key = 1\r\n";
    const std::string bravo = "[bravo]\r\npassword=b\r\npointsto=10.0.0.2\r\n";
    const std::string tail = "[Charlie]\r\n;note\r\npassword=c\r\n[delta]\r\n";
    WriteSettings(head + bravo + tail);
    Start();
    controls.lstStatusHosts.UserSelect("delta");
    controls.lstHosts.UserSelect("bravo");

    Script({Reply(Answer::No)});
    controls.cmdDelete.Click();
    EXPECT_EQ(SettingsText(), head + bravo + tail);
    ExpectListsAre({"alpha", "bravo", "Charlie", "delta"});

    Script({Reply(Answer::Yes)});
    controls.cmdDelete.Click();

    ASSERT_THAT(Kinds(), ElementsAre("question", "question"));
    EXPECT_EQ(dialogs.shown[1].title, "Please Verify");
    EXPECT_EQ(dialogs.shown[1].text, "Really delete host \"bravo\"?");
    EXPECT_EQ(SettingsText(), head + tail);
    ExpectListsAre({"alpha", "Charlie", "delta"});
    EXPECT_EQ(controls.lstHosts.SelectedIndex(), -1);
    EXPECT_EQ(controls.lstStatusHosts.At(controls.lstStatusHosts.SelectedIndex()), "delta");
}

// The question runs a nested event loop: what the user confirmed is the host selected when the
// command began, so the change goes to that host wherever it now stands, or nowhere once another
// entry (or none) is selected.
TEST_F(HostCommands, EditAndDeleteChangeOnlyTheConfirmedHostIfItIsStillSelected) {
    struct Case {
        const char* name;
        std::function<void()> whileAsked;
        bool changed;
        std::vector<std::string> listed; // unless alpha was deleted
    };
    const Case cases[] = {
        {"a name added before it", [this] { window->Hosts.Add("aaron"); }, true, {"aaron", "alpha", "bravo"}},
        {"another host selected", [this] { controls.lstHosts.UserSelect("bravo"); }, false, {"alpha", "bravo"}},
        {"nothing selected", [this] { controls.lstHosts.UserSelect(-1); }, false, {"alpha", "bravo"}},
    };
    for (const bool deleting : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(deleting ? "delete, " : "edit, ") + c.name);
            Restart("[config]\nconnection=1\n[alpha]\npassword=" + Sealed("a") + "\n[bravo]\npassword=" + Sealed("b") +
                    "\n");
            controls.lstHosts.UserSelect("alpha");
            if (!deleting) {
                dialogs.AnswerPrompt("new");
            }
            dialogs.AnswerQuestion(Answer::Yes, c.whileAsked);
            (deleting ? controls.cmdDelete : controls.cmdEdit).Click();

            ASSERT_TRUE(dialogs.Exhausted());
            EXPECT_EQ(StoredPassword("bravo").value, "b");
            EXPECT_EQ(StoredPassword("aaron").value, "<none>");
            const bool deleted = deleting && c.changed;
            EXPECT_EQ(StoredPassword("alpha").value, deleted ? "<none>" : (!deleting && c.changed ? "new" : "a"));
            std::vector<std::string> listed = c.listed;
            if (deleted) {
                std::erase(listed, "alpha");
            }
            ExpectListsAre(listed);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Timers and replies while a box is open

TEST_F(HostCommands, TheUpdateCycleRunsOnWhileAPromptIsOpenAndTakesTheAddedHostNext) {
    SetAddress("10.0.0.7");
    StartWith("[alpha]\npassword=pw\n");
    dialogs.AnswerPrompt("bravo", [this] { Tick(); });
    dialogs.AnswerPrompt("pw2", [this] { ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, 200, "1015")); });
    dialogs.AnswerQuestion(Answer::Yes);

    controls.cmdAdd.Click();

    EXPECT_EQ(controls.txtCurrentIP.Text(), "10.0.0.7");
    EXPECT_THAT(controls.lstDebug.lines, ElementsAre("Updating Host: \"alpha\"", "   Host points to: 10.0.0.7"));
    EXPECT_EQ(Read("alpha", "pointsto"), "10.0.0.7");
    ExpectListsAre({"alpha", "bravo"});

    Tick();
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_THAT(http.requests[1].url, HasSubstr("username=bravo&password=pw2&"));
}

// A reply for a host that is gone must not bring its section back.
TEST_F(HostCommands, AReplyForADeletedHostWritesNothing) {
    for (bool tickWhileAsking : {false, true}) {
        SCOPED_TRACE(tickWhileAsking ? "update starts while the question is open" : "update in flight before");
        SetAddress("10.0.0.7");
        Restart("[config]\nconnection=1\n[alpha]\npassword=pw\n[bravo]\npassword=pw\npointsto=10.0.0.7\n");
        controls.lstHosts.UserSelect("alpha");
        if (!tickWhileAsking) {
            Tick();
        }
        dialogs.AnswerQuestion(Answer::Yes, [&] {
            if (tickWhileAsking) {
                Tick();
            }
        });

        controls.cmdDelete.Click();
        ASSERT_TRUE(window->Update.UpdateBusy);
        ASSERT_TRUE(http.Reply(HttpTransportResult::Replied, 200, "1015"));

        EXPECT_THAT(controls.lstDebug.lines, ElementsAre("Updating Host: \"alpha\"", "   Host points to: 10.0.0.7"));
        EXPECT_FALSE(window->Update.UpdateBusy);
        EXPECT_THAT(settingsReader.ReadSections(), ElementsAre("config", "bravo"));
        ExpectListsAre({"bravo"});
    }
}

} // namespace
} // namespace quorvik::test
