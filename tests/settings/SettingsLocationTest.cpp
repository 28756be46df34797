// Where the settings file lies: beside the executable, or in the user's configuration folder.

#include "settings/SettingsLocation.h"
#include "platform/Environment.h"
#include "platform/posix/Environment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quorvik::test {
namespace {

class FakeEnvironment : public platform::IEnvironment {
public:
    std::string ExecutablePath() override { return executable; }
    std::optional<std::string> Variable(const std::string& name) override {
        auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::string HomeFolder() override { return home; }
    bool Exists(const std::string& path) override { return files.contains(path); }
    bool CanWriteIn(const std::string& folder) override { return writable.contains(folder); }
    bool MakePrivateFolder(const std::string& folder) override {
        made.push_back(folder);
        return true;
    }

    std::string executable;
    std::map<std::string, std::string> variables;
    std::string home = "/home/ann";
    std::set<std::string> files;
    std::set<std::string> writable;
    std::vector<std::string> made;
};

TEST(SettingsLocationTest, ReplacesTheExtensionOfTheFileNameOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/q/quorvik", "/opt/q/quorvik.INI"},     {"/opt/q/quorvik.exe", "/opt/q/quorvik.INI"},
        {"/opt/q.d/quorvik", "/opt/q.d/quorvik.INI"}, {"/opt/q/quorvik.bin.old", "/opt/q/quorvik.bin.INI"},
        {"/opt/q/.quorvik", "/opt/q/.quorvik.INI"},   {"/opt/q/quorvik.", "/opt/q/quorvik.INI"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(WithIniExtension(path), expected) << path;
    }
}

TEST(SettingsLocationTest, ChoosesBesideTheExecutableUnlessThatFolderIsClosedAndHoldsNoFile) {
    struct Case {
        const char* name;
        bool folderWritable;
        bool fileBeside;
        std::optional<std::string> configHome;
        std::string expected;
    };
    const Case cases[] = {
        {"portable build", true, false, "/cfg", "/opt/q/quorvik.INI"},
        {"existing file in a closed folder", false, true, "/cfg", "/opt/q/quorvik.INI"},
        {"installed build", false, false, "/cfg", "/cfg/quorvik/quorvik.INI"},
        {"no XDG_CONFIG_HOME", false, false, std::nullopt, "/home/ann/.config/quorvik/quorvik.INI"},
        {"relative XDG_CONFIG_HOME", false, false, "cfg", "/home/ann/.config/quorvik/quorvik.INI"},
        {"empty XDG_CONFIG_HOME", false, false, "", "/home/ann/.config/quorvik/quorvik.INI"},
    };
    for (const Case& each : cases) {
        FakeEnvironment environment;
        environment.executable = "/opt/q/quorvik";
        if (each.folderWritable) {
            environment.writable.insert("/opt/q");
        }
        if (each.fileBeside) {
            environment.files.insert("/opt/q/quorvik.INI");
        }
        if (each.configHome) {
            environment.variables["XDG_CONFIG_HOME"] = *each.configHome;
        }
        EXPECT_EQ(LocateSettingsFile(environment), each.expected) << each.name;
        bool perUser = !each.folderWritable && !each.fileBeside;
        EXPECT_EQ(environment.made.size(), perUser ? 1u : 0u) << each.name;
        if (perUser) {
            EXPECT_EQ(environment.made.front() + "/quorvik.INI", each.expected) << each.name;
        }
    }
}

TEST(SettingsLocationTest, ThePosixEnvironmentFindsTheExecutableAndMakesPrivateFolders) {
    posix::Environment environment;
    EXPECT_TRUE(environment.ExecutablePath().ends_with("/settings_location_test")) << environment.ExecutablePath();
    test::TempFolder folder;
    const std::string nested = folder.PathOf("config/quorvik");
    ASSERT_TRUE(environment.MakePrivateFolder(nested));
    EXPECT_EQ(test::FileMode(folder.PathOf("config")), 0700u);
    EXPECT_EQ(test::FileMode(nested), 0700u);
    EXPECT_TRUE(environment.MakePrivateFolder(nested));
    EXPECT_TRUE(environment.CanWriteIn(nested));
    EXPECT_FALSE(environment.Exists(nested + "/quorvik.INI"));
}

} // namespace
} // namespace quorvik::test
