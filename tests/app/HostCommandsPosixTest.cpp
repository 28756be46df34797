// The Hosts page's buttons when the settings file cannot be written: a child process that has
// given up root and a folder closed with chmod, which only POSIX offers.

#include "HostCommandsFixture.h"
#include "support/posix/ForkedChild.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvik::test {
namespace {

using platform::Answer;
using ::testing::HasSubstr;
using ::testing::Not;

// ---------------------------------------------------------------------------------------------
// A settings file that cannot be written

// Root passes every permission check, so the command runs in a child that has given up root, in a
// folder it may read but not write. The child reports the boxes it showed and both lists.
using test::InChildWithoutRoot;

TEST_F(HostCommands, AWriteThatFailsShowsTheSystemsReasonAndLeavesFileAndListsAlone) {
    struct Case {
        const char* what;
        test::FakeButton test::FakeControls::*button;
        std::vector<Step> steps;
        std::string says; // what did not happen, for which host
    };
    const Case cases[] = {
        {"add",
         &test::FakeControls::cmdAdd,
         {Ok("charlie"), Ok("new-pw"), Reply(Answer::Yes)},
         "\"charlie\" was not added"},
        {"edit", &test::FakeControls::cmdEdit, {Ok("new-pw"), Reply(Answer::Yes)}, "\"bravo\" was not changed"},
        {"delete", &test::FakeControls::cmdDelete, {Reply(Answer::Yes)}, "\"bravo\" was not deleted"},
    };
    const std::string before = "[config]\nconnection=1\n[alpha]\npassword=a\n[bravo]\npassword=old-pw\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(before);
        controls.lstHosts.UserSelect("bravo");
        ::chmod(SettingsPath().c_str(), 0644);
        ::chmod(folder.Path().c_str(), 0555);

        const std::string outcome = InChildWithoutRoot([&] {
            Script(c.steps);
            (controls.*c.button).Click();
            std::string report;
            for (const auto& box : dialogs.shown) {
                if (box.kind != "prompt" && box.kind != "question") {
                    report += box.kind + "|" + box.title + "|" + box.text + "\n";
                }
            }
            for (const std::string& name : controls.lstHosts.Items()) {
                report += name + " ";
            }
            report += "/";
            for (const std::string& name : controls.lstStatusHosts.Items()) {
                report += " " + name;
            }
            return report;
        });

        ::chmod(folder.Path().c_str(), 0700);
        EXPECT_THAT(outcome, HasSubstr("warning|Cannot Save Settings|"));
        EXPECT_THAT(outcome, HasSubstr(c.says));
        EXPECT_THAT(outcome, HasSubstr("Permission denied"));
        EXPECT_THAT(outcome, HasSubstr("alpha bravo / alpha bravo"));
        EXPECT_THAT(outcome, Not(HasSubstr("pw")));
        EXPECT_EQ(SettingsText(), before);
    }
}

} // namespace
} // namespace quorvik::test
