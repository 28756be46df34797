#include "platform/posix/PosixHostFilesWatch.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>

namespace quorvik::test {
namespace {

// inotify queues its events before the system call that caused them returns; the wait only keeps
// a slow machine from failing the test.
bool Concerned(posix::PosixHostFilesWatch& watch) {
    pollfd waiting{watch.Fd(), POLLIN, 0};
    poll(&waiting, 1, 200);
    return watch.ProcessPending();
}

void WriteInPlace(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

struct WatchCase {
    const char* name;
    std::function<void(const test::TempFolder&)> change;
    bool concerned;
};

void PrintTo(const WatchCase& c, std::ostream* os) {
    *os << c.name;
}

class PosixHostFilesWatchCases : public ::testing::TestWithParam<WatchCase> {};

TEST_P(PosixHostFilesWatchCases, SeesChangesToTheFileAndNothingElse) {
    test::TempFolder folder;
    folder.Write("hosts", "127.0.0.1 localhost\n");
    posix::PosixHostFilesWatch watch(folder.PathOf("hosts"));
    ASSERT_GE(watch.Fd(), 0);
    GetParam().change(folder);
    EXPECT_EQ(Concerned(watch), GetParam().concerned);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PosixHostFilesWatchCases,
    ::testing::Values(WatchCase{"EditedInPlace", [](auto& f) { WriteInPlace(f.PathOf("hosts"), "10.0.0.7 quorvik\n"); },
                                true},
                      WatchCase{"ReplacedByRename",
                                [](auto& f) {
                                    f.Write("hosts.new", "10.0.0.8 quorvik\n");
                                    std::rename(f.PathOf("hosts.new").c_str(), f.PathOf("hosts").c_str());
                                },
                                true},
                      WatchCase{"Removed", [](auto& f) { std::remove(f.PathOf("hosts").c_str()); }, true},
                      WatchCase{"AnotherFileOfTheFolder", [](auto& f) { f.Write("hostname", "quorvik\n"); }, false},
                      WatchCase{"OnlyRead", [](auto& f) { (void)f.Read("hosts"); }, false}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

TEST(PosixHostFilesWatch, FollowsTheFileThatReplacedTheOldOneAndOneThatCameBack) {
    test::TempFolder folder;
    folder.Write("hosts", "127.0.0.1 localhost\n");
    posix::PosixHostFilesWatch watch(folder.PathOf("hosts"));
    folder.Write("hosts.new", "10.0.0.8 quorvik\n");
    std::rename(folder.PathOf("hosts.new").c_str(), folder.PathOf("hosts").c_str());
    ASSERT_TRUE(Concerned(watch));
    WriteInPlace(folder.PathOf("hosts"), "10.0.0.9 quorvik\n");
    EXPECT_TRUE(Concerned(watch)) << "an edit of the new file";

    std::remove(folder.PathOf("hosts").c_str());
    ASSERT_TRUE(Concerned(watch));
    folder.Write("hosts", "10.0.0.10 quorvik\n");
    EXPECT_TRUE(Concerned(watch)) << "the file made again";
    EXPECT_FALSE(Concerned(watch)) << "nothing more came";
}

} // namespace
} // namespace quorvik::test
