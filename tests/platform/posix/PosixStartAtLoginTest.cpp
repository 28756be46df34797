// Start at Login on Linux against a real autostart folder in a temporary XDG_CONFIG_HOME.

#include "platform/posix/PosixStartAtLogin.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace quorvik::test {
namespace {

using posix::DesktopEntryExecValue;
using posix::PosixStartAtLogin;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kInstalled = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Quorvik\n"
                               "TryExec=/usr/bin/quorvik\n"
                               "Exec=quorvik\n"
                               "Icon=quorvik\n"
                               "Categories=Network;Qt;\n"
                               "[Desktop Action Other]\n"
                               "Exec=quorvik --other\n";

class PosixStartAtLoginTest : public ::testing::Test {
protected:
    PosixStartAtLoginTest() {
        ::mkdir(data.PathOf("applications").c_str(), 0755);
        data.Write("applications/quorvik.desktop", kInstalled);
    }

    TempFolder config{"autostart"};
    TempFolder data{"share"};
};

// Twice on and off: the entry appears with the installed entry's fields and this executable in
// Exec=, and off takes only that file away.
TEST_F(PosixStartAtLoginTest, OnWritesTheEntryAndOffRemovesOnlyIt) {
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_DATA_DIRS", ("/nonexistent:" + data.Path()).c_str(), 1), 0);
    PosixStartAtLogin startAtLogin = PosixStartAtLogin::ForThisUser("/opt/my apps/quorvik");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_DIRS");
    ASSERT_EQ(startAtLogin.EntryPath(), config.Path() + "/autostart/quorvik.desktop");
    EXPECT_FALSE(startAtLogin.IsOn());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(startAtLogin.Turn(true).done);
        EXPECT_TRUE(startAtLogin.IsOn());
        EXPECT_EQ(ReadWholeFile(startAtLogin.EntryPath()), "[Desktop Entry]\n"
                                                           "Type=Application\n"
                                                           "Name=Quorvik\n"
                                                           "Exec=\"/opt/my apps/quorvik\"\n"
                                                           "Icon=quorvik\n"
                                                           "Categories=Network;Qt;\n"
                                                           "[Desktop Action Other]\n"
                                                           "Exec=quorvik --other\n");
        EXPECT_EQ(FileMode(startAtLogin.EntryPath()), 0644u);
        config.Write("autostart/other.desktop", "[Desktop Entry]\n");
        ASSERT_TRUE(startAtLogin.Turn(false).done);
        EXPECT_FALSE(startAtLogin.IsOn());
        EXPECT_TRUE(startAtLogin.Turn(false).done) << "off when already off";
    }
    EXPECT_THAT(config.Names(), ElementsAre("autostart"));
    EXPECT_EQ(ReadWholeFile(config.PathOf("autostart/other.desktop")), "[Desktop Entry]\n") << "left alone";
}

TEST_F(PosixStartAtLoginTest, WithoutAnInstalledEntryItsOwnFieldsStartThisExecutable) {
    PosixStartAtLogin startAtLogin(config.PathOf("autostart"), "/home/u/build/quorvik", {config.Path()});
    ASSERT_TRUE(startAtLogin.Turn(true).done);
    const std::string entry = ReadWholeFile(startAtLogin.EntryPath());
    EXPECT_THAT(entry, HasSubstr("[Desktop Entry]\nType=Application\nName=Quorvik\n"));
    EXPECT_THAT(entry, HasSubstr("\nExec=/home/u/build/quorvik\n"));
}

TEST_F(PosixStartAtLoginTest, AFolderThatCannotBeMadeIsToldInWordsAndNothingIsOn) {
    config.Write("autostart", "a file where the folder should be");
    PosixStartAtLogin startAtLogin(config.PathOf("autostart"), "/usr/bin/quorvik", {data.Path()});
    const auto outcome = startAtLogin.Turn(true);
    EXPECT_FALSE(outcome.done);
    EXPECT_THAT(outcome.problem, HasSubstr(config.PathOf("autostart") + " could not be made"));
    EXPECT_FALSE(startAtLogin.IsOn());
}

// As the desktop entry format reads an Exec= argument: reserved characters quoted, the quote's
// own escapes, "%" doubled, and the string value's backslash escape on top.
TEST(DesktopEntryExec, APathIsOneArgumentWhateverItHolds) {
    struct Case {
        const char* path;
        const char* value;
    };
    const Case cases[] = {
        {"/usr/bin/quorvik", "/usr/bin/quorvik"},
        {"/opt/my apps/quorvik", "\"/opt/my apps/quorvik\""},
        {"/opt/100%/quorvik", "/opt/100%%/quorvik"},
        {"/opt/a\"b/quorvik", "\"/opt/a\\\\\"b/quorvik\""},
        {"/opt/$HOME/q", "\"/opt/\\\\$HOME/q\""},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
        {"/opt/it's", "\"/opt/it's\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopEntryExecValue(c.path), c.value) << c.path;
    }
}

} // namespace
} // namespace quorvik::test
