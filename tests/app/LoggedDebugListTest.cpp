#include "app/LoggedDebugList.h"

#include "support/FailingFileStore.h"
#include "support/FakeClock.h"
#include "support/FakeWidgets.h"
#include "support/MemoryFileStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace quorvik::test {
namespace {

using ::testing::ElementsAre;

class LoggedDebugListTest : public ::testing::Test {
protected:
    std::string Log(const std::string& path = kLog) {
        return memory.files.contains(path) ? memory.files[path].bytes : "<none>";
    }

    static constexpr const char* kLog = "/home/u/.config/quorvik/quorvik.log";
    MemoryFileStore memory;
    FailingFileStore files{memory};
    FakeClock clock;
    FakeDebugList page;
    LoggedDebugList list{page, files, clock, "\n"};
};

TEST_F(LoggedDebugListTest, WithoutALogFileOnlyThePageGetsTheLines) {
    list.Append("Updating Host: \"alpha\"");
    EXPECT_THAT(page.lines, ElementsAre("Updating Host: \"alpha\""));
    EXPECT_TRUE(memory.files.empty());
}

TEST_F(LoggedDebugListTest, EachLineGoesToThePageAndDatedToTheEndOfTheLog) {
    memory.Put(kLog, "2003-03-04 10:00 an earlier run\n");
    list.LogTo(kLog);
    list.Append("Updating Host: \"alpha\"");
    clock.now = {2003, 11, 25, 9, 5};
    list.Append("   Host points to: 10.0.0.7");
    EXPECT_THAT(page.lines, ElementsAre("Updating Host: \"alpha\"", "   Host points to: 10.0.0.7"));
    EXPECT_EQ(Log(), "2003-03-04 10:00 an earlier run\n"
                     "2003-03-05 14:07 Updating Host: \"alpha\"\n"
                     "2003-11-25 09:05    Host points to: 10.0.0.7\n");
    list.LogTo("");
    list.Append("Updating Host: \"beta\"");
    EXPECT_EQ(page.lines.size(), 3u);
    EXPECT_EQ(Log().find("beta"), std::string::npos);
}

// One line is 17 bytes of date and the line's own with its end.
TEST_F(LoggedDebugListTest, ALineThatWouldPassTheBoundMovesTheLogToItsOneOldCopy) {
    const std::string entry = "2003-03-05 14:07 x\n";
    const std::string full(LoggedDebugList::kMaxLogBytes - entry.size(), '.');
    memory.Put(kLog, full);
    memory.Put(std::string(kLog) + ".1", "the copy before");
    list.LogTo(kLog);
    list.Append("x"); // reaches the bound exactly: stays
    EXPECT_EQ(Log(), full + entry);
    EXPECT_EQ(Log(std::string(kLog) + ".1"), "the copy before");
    list.Append("y"); // would pass it
    EXPECT_EQ(Log(), "2003-03-05 14:07 y\n");
    EXPECT_EQ(Log(std::string(kLog) + ".1"), full + entry) << "the one old copy, in the place of the one before";
    list.Append("z");
    EXPECT_EQ(Log(), "2003-03-05 14:07 y\n2003-03-05 14:07 z\n");
    EXPECT_EQ(memory.files.size(), 2u);
    EXPECT_EQ(page.lines.size(), 3u);
}

TEST_F(LoggedDebugListTest, AFailedWriteIsToldOnceOnThePageWhichGoesOn) {
    list.LogTo(kLog);
    files.refuseWrites = true;
    list.Append("one");
    list.Append("two");
    EXPECT_THAT(page.lines, ElementsAre("one", "Cannot Write Log: Read-only file system", "two"));
    files.refuseWrites = false;
    list.Append("three");
    EXPECT_EQ(Log(), "2003-03-05 14:07 three\n");
    // Told again once it fails again after a write that went through.
    files.refuseWrites = true;
    list.Append("four");
    list.Append("five");
    EXPECT_THAT(page.lines, ElementsAre("one", "Cannot Write Log: Read-only file system", "two", "three", "four",
                                        "Cannot Write Log: Read-only file system", "five"));
}

TEST(LogPathBeside, IsInTheSettingsFilesFolder) {
    EXPECT_EQ(LogPathBeside("/home/u/.config/quorvik/quorvik.INI", "/"), "/home/u/.config/quorvik/quorvik.log");
    EXPECT_EQ(LogPathBeside("C:\\Program Files\\Quorvik\\quorvik.INI", "\\/"),
              "C:\\Program Files\\Quorvik\\quorvik.log");
    EXPECT_EQ(LogPathBeside("quorvik.INI", "/"), "quorvik.log");
    EXPECT_EQ(LogPathBeside("a\\b/quorvik.INI", "/"), "a\\b/quorvik.log");
}

} // namespace
} // namespace quorvik::test
