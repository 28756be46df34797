// Where Quorvik finds itself and its settings on Windows.

#include "platform/win32/Win32Environment.h"

#include "Win32Files.h"
#include "settings/SettingsLocation.h"

#include <gtest/gtest.h>

namespace quorvik::test {
namespace {

TEST(Win32EnvironmentTest, FindsTheExecutableAndPutsTheSettingsBesideIt) {
    win32::Win32Environment environment;
    const std::string executable = environment.ExecutablePath();
    EXPECT_TRUE(executable.ends_with("\\win32_backend_test.exe")) << executable;
    EXPECT_TRUE(Exists(executable));
    // The build folder can be written: the file lies beside the executable.
    EXPECT_EQ(LocateSettingsFile(environment), executable.substr(0, executable.size() - 4) + ".INI");
}

TEST(Win32EnvironmentTest, TheUserFolderIsUnderTheRoamingApplicationData) {
    win32::Win32Environment environment;
    const std::string folder = environment.UserSettingsFolder();
    ASSERT_TRUE(folder.ends_with("\\Quorvik")) << folder;
    EXPECT_TRUE(Exists(folder.substr(0, folder.size() - 8)));
}

TEST(Win32EnvironmentTest, MakesNestedFoldersAndTellsWhereFilesCanBeMade) {
    WideNamedFolder temp;
    win32::Win32Environment environment;
    const std::string nested = temp.PathOf("Roaming\\Quorvik");
    EXPECT_FALSE(environment.CanWriteIn(nested));
    ASSERT_TRUE(environment.MakePrivateFolder(nested));
    EXPECT_TRUE(environment.MakePrivateFolder(nested));
    EXPECT_TRUE(environment.CanWriteIn(nested));
    EXPECT_TRUE(environment.CanWriteIn(nested + "\\"));
    // The probe leaves nothing behind.
    EXPECT_TRUE(NamesIn(nested).empty());
    WriteWhole(temp.PathOf("file"), "x");
    EXPECT_FALSE(environment.MakePrivateFolder(temp.PathOf("file")));
}

} // namespace
} // namespace quorvik::test
