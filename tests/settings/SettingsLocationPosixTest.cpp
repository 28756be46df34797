// The POSIX environment that chooses where the settings file lives: the user folder it names
// and the folders it makes.

#include "platform/posix/PosixEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace quorvik::test {
namespace {

// Sets an environment variable for one scope, or removes it, and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsLocationTest, ThePosixUserFolderFollowsXdgConfigHomeWhenItIsAbsolute) {
    ScopedVariable home("HOME", "/home/ann");
    const std::pair<const char*, const char*> cases[] = {
        {"/cfg", "/cfg/quorvik"},
        {nullptr, "/home/ann/.config/quorvik"},
        {"cfg", "/home/ann/.config/quorvik"},
        {"", "/home/ann/.config/quorvik"},
    };
    for (const auto& [configHome, expected] : cases) {
        ScopedVariable variable("XDG_CONFIG_HOME", configHome);
        EXPECT_EQ(posix::PosixEnvironment().UserSettingsFolder(), expected) << (configHome ? configHome : "unset");
    }
}

TEST(SettingsLocationTest, ThePosixEnvironmentFindsTheExecutableAndMakesPrivateFolders) {
    posix::PosixEnvironment environment;
    EXPECT_TRUE(environment.ExecutablePath().ends_with("/settings_location_posix_test"))
        << environment.ExecutablePath();
    test::TempFolder folder;
    const std::string nested = folder.PathOf("config/quorvik");
    ASSERT_TRUE(environment.MakePrivateFolder(nested));
    EXPECT_EQ(test::FileMode(folder.PathOf("config")), 0700u);
    EXPECT_EQ(test::FileMode(nested), 0700u);
    EXPECT_TRUE(environment.MakePrivateFolder(nested));
    EXPECT_TRUE(environment.CanWriteIn(nested));
    EXPECT_FALSE(environment.Exists(nested + "/quorvik.INI"));
}

TEST(SettingsLocationTest, ThePosixSystemFoldersAreThoseThatProgramsAreInstalledInto) {
    const std::pair<const char*, bool> cases[] = {
        {"/usr/bin/", true},
        {"/usr/local/bin/", true},
        {"/bin/", true},
        {"/sbin", true},
        {"/opt/quorvik/bin/", true},
        {"/snap/quorvik/12/", true},
        {"/home/ann/bin/", false},
        {"/usrlocal/", false},
        {"/optional/", false},
        {"/tmp/", false},
        {"/", false},
        {".", false},
    };
    posix::PosixEnvironment environment;
    for (const auto& [folder, system] : cases) {
        EXPECT_EQ(environment.IsSystemFolder(folder), system) << folder;
    }
}

} // namespace
} // namespace quorvik::test
