// Where Quorvik finds itself and its settings on Windows.

#include "platform/win32/Win32Environment.h"

#include "Win32Files.h"
#include "settings/SettingsLocation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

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

TEST(Win32EnvironmentTest, TheSystemFoldersAreProgramFilesAndWindowsWithEverythingUnderThem) {
    win32::Win32Environment environment;
    const char* programFiles = std::getenv("ProgramFiles");
    const char* windows = std::getenv("SystemRoot");
    ASSERT_TRUE(programFiles && windows);
    const std::string installed = std::string(programFiles) + "\\Quorvik\\";
    EXPECT_TRUE(environment.IsSystemFolder(installed));
    EXPECT_TRUE(environment.IsSystemFolder(programFiles));
    EXPECT_TRUE(environment.IsSystemFolder(std::string(windows) + "\\System32\\"));
    // As the file system compares names: in any case, with either separator.
    std::string otherCase = installed;
    for (char& each : otherCase) {
        each = each == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(each)));
    }
    EXPECT_TRUE(environment.IsSystemFolder(otherCase)) << otherCase;
    EXPECT_FALSE(environment.IsSystemFolder(std::string(programFiles) + " Extra\\Quorvik\\"));
    const std::string executable = environment.ExecutablePath();
    EXPECT_FALSE(environment.IsSystemFolder(executable.substr(0, executable.rfind('\\') + 1))) << executable;
    EXPECT_FALSE(environment.IsSystemFolder(environment.UserSettingsFolder()));
}

} // namespace
} // namespace quorvik::test
