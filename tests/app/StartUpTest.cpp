#include "MainWindowFixture.h"
#include "support/Utf16Bytes.h"

#include <gmock/gmock.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace quorvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class StartUp : public MainWindowFixture {};

TEST_F(StartUp, FirstStartAsksTheConnectionTypeAndStoresTheAnswer) {
    struct Case {
        platform::Answer answer;
        int connectionType;
        std::string stored;
    };
    for (const Case& c : {Case{platform::Answer::Yes, 0, "0"}, Case{platform::Answer::No, 1, "1"}}) {
        SCOPED_TRACE(c.stored);
        std::remove(SettingsPath().c_str());
        dialogs = {};
        dialogs.AnswerQuestion(c.answer);
        TfrmQuorvik& form = Start();

        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].title, "Choose Connection Type");
        EXPECT_EQ(dialogs.shown[0].text, "What is your connection type?\r\rYES = Dialup\rNO = Cable/DSL");
        EXPECT_EQ(form.ConnectionType, c.connectionType);
        EXPECT_EQ(Read("config", "connection"), c.stored);
        EXPECT_EQ(controls.lstHosts.Count(), 0);
        EXPECT_TRUE(form.IPTimer->Enabled());
        window.reset();
    }
}

TEST_F(StartUp, AsksOnlyWhenTheStoredTypeIsNeitherZeroNorOne) {
    struct Case {
        std::string file;
        bool asks;
        int connectionType;
    };
    const Case cases[] = {
        {"[config]\nconnection=0\n", false, 0},   {"[config]\nconnection=1\n", false, 1},
        {"[CONFIG]\nConnection = 1\n", false, 1}, {"[config]\nconnection=2\n", true, 1},
        {"[config]\nconnection=dsl\n", true, 1},  {"[config]\nconnection=\n", true, 1},
        {"[alpha]\npassword=x\n", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteSettings(c.file);
        dialogs = {};
        dialogs.AnswerQuestion(platform::Answer::No);
        TfrmQuorvik& form = Start();
        EXPECT_EQ(dialogs.shown.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(form.ConnectionType, c.connectionType);
        if (c.asks) {
            EXPECT_EQ(Read("config", "connection"), "1");
        }
        window.reset();
    }
}

TEST_F(StartUp, ABoxClosedWithoutAnAnswerOrThatFailsToComeUpChangesNothing) {
    for (const platform::Answer answer : {platform::Answer::Dismissed, platform::Answer::Failed}) {
        dialogs = {};
        dialogs.AnswerQuestion(answer);
        TfrmQuorvik& form = Start();
        EXPECT_EQ(form.ConnectionType, 0);
        EXPECT_EQ(Read("config", "connection"), "<none>");
        EXPECT_TRUE(form.IPTimer->Enabled());
        window.reset();
    }
}

#if !defined(_WIN32) // Windows has no FIFO in the file system.
TEST_F(StartUp, AFifoInPlaceOfTheSettingsFileNeitherHoldsUpTheStartNorIsReplaced) {
    ASSERT_EQ(::mkfifo(SettingsPath().c_str(), 0600), 0);
    dialogs.AnswerQuestion(platform::Answer::No);
    TfrmQuorvik& form = Start();
    EXPECT_EQ(form.ConnectionType, 1);
    EXPECT_TRUE(form.IPTimer->Enabled());
    EXPECT_THAT(controls.lstDebug.lines,
                ElementsAre("Cannot Read Settings: Not a regular file", "Cannot Save Settings: Not a regular file"));
    struct stat info {};
    ASSERT_EQ(::stat(SettingsPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}
#endif

TEST_F(StartUp, AUnicodeFileKeepsTheAnswerInUtf16AndIsNotAskedAgain) {
    const std::string hosts = "[zulu]\r\npassword=pw\r\n[alpha]\r\n";
    WriteSettings(Utf16LeFile(hosts));
    dialogs.AnswerQuestion(platform::Answer::No);
    for (int start = 0; start < 2; ++start) {
        Start();
        EXPECT_EQ(window->ConnectionType, 1) << start;
        EXPECT_THAT(controls.lstHosts.Items(), ElementsAre("alpha", "zulu")) << start;
        EXPECT_EQ(SettingsText(), Utf16LeFile(hosts + "[config]\r\nconnection=1\r\n")) << start;
        window.reset();
    }
    EXPECT_EQ(dialogs.shown.size(), 1u) << "asked at the first start only";
}

TEST_F(StartUp, AFileInAnEncodingThatCannotBeWrittenBackSaysWhyAndIsLeftAsItIs) {
    const std::string bigEndian = "\xFE\xFF" + Utf16Bytes("[config]\r\nconnection=1\r\n", true);
    WriteSettings(bigEndian);
    const std::string reason = "Saved as UTF-16 BE; save it as UTF-8 or UTF-16 LE";
    for (int start = 0; start < 2; ++start) {
        controls.lstDebug.lines.clear();
        dialogs.AnswerQuestion(platform::Answer::No);
        Start();
        EXPECT_EQ(window->ConnectionType, 1) << "the answer holds for this run";
        EXPECT_TRUE(window->IPTimer->Enabled());
        EXPECT_THAT(controls.lstDebug.lines,
                    ElementsAre("Cannot Read Settings: " + reason, "Cannot Save Settings: " + reason));
        EXPECT_EQ(SettingsText(), bigEndian);
        window.reset();
    }
}

TEST_F(StartUp, AKeyThatCannotBeTrustedIsToldOnce) {
    WriteSettings("[config]\nconnection=1\n");
    cipher.keyProblem = "/home/u/.local/share/quorvik/settings.key: it belongs to another user";
    Start();
    EXPECT_THAT(
        controls.lstDebug.lines,
        ElementsAre("Cannot Use Key File: /home/u/.local/share/quorvik/settings.key: it belongs to another user"));
}

TEST_F(StartUp, ListsEverySectionButExactlyConfigSortedInBothLists) {
    WriteSettings("[zulu]\n[config]\nconnection=1\n[alpha]\npassword=x\n; note\n[Mike]\n");
    Start();
    EXPECT_THAT(controls.lstHosts.Items(), ElementsAre("alpha", "Mike", "zulu"));
    EXPECT_EQ(controls.lstStatusHosts.Items(), controls.lstHosts.Items());
}

TEST_F(StartUp, ASectionNamedConfigInAnotherCaseIsAHostAndTheConfigurationAlike) {
    WriteSettings("[Config]\nconnection=1\n[alpha]\n");
    TfrmQuorvik& form = Start();
    EXPECT_THAT(dialogs.shown, IsEmpty());
    EXPECT_EQ(form.ConnectionType, 1);
    EXPECT_THAT(controls.lstHosts.Items(), ElementsAre("alpha", "Config"));
    EXPECT_EQ(controls.lstStatusHosts.Items(), controls.lstHosts.Items());
}

TEST_F(StartUp, OnlyConfigGivesEmptyLists) {
    WriteSettings("[config]\r\nconnection=0\r\n");
    Start();
    EXPECT_THAT(controls.lstHosts.Items(), IsEmpty());
    EXPECT_THAT(controls.lstStatusHosts.Items(), IsEmpty());
}

TEST_F(StartUp, AnAnswerThatCannotBeSavedStillStartsTheCycleAndListsTheHosts) {
    WriteSettings("[alpha]\npassword=x\n");
    // A settings file whose folder is a regular file cannot be replaced, even by root.
    folder.Write("blocker", "");
    const std::string blocked = folder.PathOf("blocker") + "/quorvik.INI";
    dialogs.AnswerQuestion(platform::Answer::Yes);
    Start(blocked);
    EXPECT_EQ(window->ConnectionType, 0);
    EXPECT_TRUE(window->IPTimer->Enabled());
    ASSERT_EQ(controls.lstDebug.lines.size(), 1u);
    EXPECT_THAT(controls.lstDebug.lines[0], ::testing::StartsWith("Cannot Save Settings: "));
}

TEST_F(StartUp, OnlyTheFirstActivationMinimisesAndEveryIdleHidesTheTaskbarEntry) {
    WriteSettings("[config]\nconnection=1\n");
    Start();
    application.Activate();
    application.Idle();
    application.Activate();
    application.Idle();
    EXPECT_THAT(application.calls, ElementsAre("Minimize", "HideTaskbarEntry", "HideTaskbarEntry"));
}

TEST_F(StartUp, TheTrayIconIsShownBeforeTheQuestionAndADoubleClickBringsTheWindowBack) {
    dialogs.AnswerQuestion(platform::Answer::No, [&] {
        // While the question is open the icon stands in the notification area already.
        EXPECT_FALSE(trayShell.calls.empty());
        EXPECT_EQ(trayShell.calls.back().command, ShellCall::Command::Modify);
    });
    TfrmQuorvik& form = Start();
    // The shell's report of a double-click: down, up, double-click, up.
    for (std::int32_t mouse : {513, 514, 515, 514}) {
        trayWindows.Send(form.SysTray->WindowHandle(), 45156, mouse);
    }
    EXPECT_THAT(application.calls, ElementsAre("Restore", "BringToFront"));
}

TEST_F(StartUp, ClosingTheWindowRemovesTheTrayIcon) {
    WriteSettings("[config]\nconnection=1\n");
    Start();
    trayShell.calls.clear();
    window.reset();
    ASSERT_FALSE(trayShell.calls.empty());
    EXPECT_EQ(trayShell.calls.back().command, ShellCall::Command::Delete);
}

} // namespace
} // namespace quorvik::test
