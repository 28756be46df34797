// A real keyring: a private session bus with gnome-keyring's secret service, made for this test.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace quorvik::test {
namespace {

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(DesktopKeyringTest, TheKeyGoesToTheKeyringAndServesTheNextStart) {
    if (!OnPath("dbus-run-session") || !OnPath("gnome-keyring-daemon")) {
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    }
    test::TempFolder folder;
    ::mkdir(folder.PathOf("run").c_str(), 0700);
    // The keyring daemon leaves with the bus when dbus-run-session ends; timeout bounds the whole run.
    const std::string command =
        "cd " + folder.Path() + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + folder.Path() +
        " XDG_RUNTIME_DIR=" + folder.PathOf("run") + " XDG_DATA_HOME=" + folder.PathOf("data") +
        " timeout -k 5 60 dbus-run-session -- sh -c 'printf %s test-password | gnome-keyring-daemon --unlock "
        "--components=secrets >/dev/null 2>&1; exec \"$0\" \"$1\"' " QUORVIK_KEYRING_ROUND_TRIP " " +
        folder.PathOf("settings.key") + " >" + folder.PathOf("out.txt") + " 2>&1";
    int status = std::system(command.c_str());
    std::string output = test::ReadWholeFile(folder.PathOf("out.txt"));
    ASSERT_TRUE(WIFEXITED(status)) << output;
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "the keyring did not start here: " << output;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
}

} // namespace
} // namespace quorvik::test
