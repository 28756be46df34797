// Where the settings file lies: beside the executable, or in the user's configuration folder.

#include "settings/SettingsLocation.h"
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorvik::test {
namespace {

class FakeEnvironment : public platform::IEnvironment {
public:
    std::string ExecutablePath() override { return executable; }
    std::string_view PathSeparators() override { return separators; }
    std::string UserSettingsFolder() override { return userFolder; }
    bool IsSystemFolder(const std::string& folder) override { return systemFolders.contains(folder); }
    bool Exists(const std::string& path) override { return files.contains(path); }
    bool CanWriteIn(const std::string& folder) override { return writable.contains(folder); }
    bool MakePrivateFolder(const std::string& folder) override {
        made.push_back(folder);
        return true;
    }

    std::string executable;
    std::string separators = "/";
    std::string userFolder = "/home/ann/.config/quorvik";
    std::set<std::string> files;
    std::set<std::string> writable;
    std::set<std::string> systemFolders;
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
    EXPECT_EQ(WithIniExtension("C:\\q.d\\quorvik", "\\/"), "C:\\q.d\\quorvik.INI");
    EXPECT_EQ(WithIniExtension("C:/q.d/quorvik.exe", "\\/"), "C:/q.d/quorvik.INI");
}

TEST(SettingsLocationTest, ChoosesBesideTheExecutableUnlessThatFolderIsClosedAndHoldsNoFileOrIsTheSystems) {
    struct Case {
        const char* name;
        std::string executable;
        std::string separators;
        std::string folder; // the executable's, as the environment is asked about it
        bool folderWritable;
        bool fileBeside;
        bool systemFolder;
        std::string expected;
    };
    const std::string linuxUser = "/home/ann/.config/quorvik/quorvik.INI";
    const std::string windowsUser = "C:\\Users\\ann\\AppData\\Roaming\\Quorvik\\quorvik.INI";
    const std::string programFiles = "C:\\Program Files\\Q\\";
    const Case cases[] = {
        {"portable build", "/home/ann/q/quorvik", "/", "/home/ann/q/", true, false, false, "/home/ann/q/quorvik.INI"},
        {"existing file in a closed folder", "/srv/q/quorvik", "/", "/srv/q/", false, true, false,
         "/srv/q/quorvik.INI"},
        {"closed folder", "/srv/q/quorvik", "/", "/srv/q/", false, false, false, linuxUser},
        {"installed build", "/usr/bin/quorvik", "/", "/usr/bin/", false, false, true, linuxUser},
        {"installed build run as root", "/usr/bin/quorvik", "/", "/usr/bin/", true, false, true, linuxUser},
        // What an older version left there when run as root is no user's file.
        {"installed, root, a file beside", "/usr/bin/quorvik", "/", "/usr/bin/", true, true, true, linuxUser},
        {"shared install", "/opt/q/quorvik", "/", "/opt/q/", false, true, true, "/opt/q/quorvik.INI"},
        {"in the root folder", "/quorvik", "/", "/", true, false, false, "/quorvik.INI"},
        {"Windows, portable", "C:\\Q\\quorvik.exe", "\\/", "C:\\Q\\", true, false, false, "C:\\Q\\quorvik.INI"},
        {"Windows, drive root", "C:\\quorvik.exe", "\\/", "C:\\", true, false, false, "C:\\quorvik.INI"},
        {"Windows, installed", programFiles + "quorvik.exe", "\\/", programFiles, false, false, true, windowsUser},
        {"Windows, installed, elevated", programFiles + "quorvik.exe", "\\/", programFiles, true, false, true,
         windowsUser},
    };
    for (const Case& each : cases) {
        FakeEnvironment environment;
        environment.executable = each.executable;
        environment.separators = each.separators;
        if (each.separators != "/") {
            environment.userFolder = "C:\\Users\\ann\\AppData\\Roaming\\Quorvik";
        }
        if (each.folderWritable) {
            environment.writable.insert(each.folder);
        }
        if (each.fileBeside) {
            environment.files.insert(WithIniExtension(each.executable, each.separators));
        }
        if (each.systemFolder) {
            environment.systemFolders.insert(each.folder);
        }
        EXPECT_EQ(LocateSettingsFile(environment), each.expected) << each.name;
        bool perUser = each.expected != WithIniExtension(each.executable, each.separators);
        ASSERT_EQ(environment.made.size(), perUser ? 1u : 0u) << each.name;
        if (perUser) {
            EXPECT_EQ(environment.made.front(), environment.userFolder) << each.name;
        }
    }
}

TEST(SettingsLocationTest, WithoutAUserFolderStaysBesideTheExecutable) {
    FakeEnvironment environment;
    environment.executable = "/opt/q/quorvik";
    environment.userFolder.clear();
    EXPECT_EQ(LocateSettingsFile(environment), "/opt/q/quorvik.INI");
    EXPECT_TRUE(environment.made.empty());
}

} // namespace
} // namespace quorvik::test
