#include "platform/posix/PosixRunningCopy.h"
#include "app/RunningCopyClaim.h"
#include "support/TempFolder.h"
#include "support/posix/ForkedChild.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvik::test {
namespace {

using namespace posix;
using Claim = RunningCopyClaim;

class PosixRunningCopyTest : public ::testing::Test {
protected:
    // The private folder of the lock and the socket, and a folder of settings files apart from it.
    TempFolder runtime;
    TempFolder portable;

    std::string Settings(const std::string& name = "quorvik.INI") const { return portable.PathOf(name); }

    std::string OnlyFileEndingIn(const std::string& suffix) const {
        std::string found;
        for (const std::string& name : runtime.Names()) {
            if (name.ends_with(suffix)) {
                EXPECT_TRUE(found.empty()) << "two files ending in " << suffix;
                found = runtime.PathOf(name);
            }
        }
        return found;
    }
};

TEST_F(PosixRunningCopyTest, ASecondStartAsksTheFirstToShowItsWindow) {
    PosixRunningCopy first(runtime.Path());
    ASSERT_EQ(ClaimRunningCopy(first, Settings()), Claim::ThisIsTheCopy);
    EXPECT_FALSE(first.TakeShowRequest()) << "no request before any second start";

    PosixRunningCopy second(runtime.Path());
    EXPECT_EQ(ClaimRunningCopy(second, Settings()), Claim::OtherCopyAsked);
    EXPECT_TRUE(first.TakeShowRequest());
    EXPECT_FALSE(first.TakeShowRequest()) << "one start, one request";
    EXPECT_EQ(second.RequestSocket(), -1) << "the second start listens for no one";

    // The same file reached through another spelling of its folder is the same file.
    PosixRunningCopy third(runtime.Path());
    EXPECT_EQ(ClaimRunningCopy(third, portable.Path() + "/./../" + portable.Path().substr(5) + "/quorvik.INI"),
              Claim::OtherCopyAsked);
    EXPECT_TRUE(first.TakeShowRequest());
}

TEST_F(PosixRunningCopyTest, CopiesOfDifferentSettingsFilesRunSideBySide) {
    PosixRunningCopy first(runtime.Path());
    PosixRunningCopy other(runtime.Path());
    EXPECT_EQ(ClaimRunningCopy(first, Settings()), Claim::ThisIsTheCopy);
    EXPECT_EQ(ClaimRunningCopy(other, Settings("other.INI")), Claim::ThisIsTheCopy);
    EXPECT_NE(first.RequestSocket(), other.RequestSocket());
}

TEST_F(PosixRunningCopyTest, TheNextStartAfterTheCopyEndsIsTheCopy) {
    {
        PosixRunningCopy ended(runtime.Path());
        ASSERT_EQ(ClaimRunningCopy(ended, Settings()), Claim::ThisIsTheCopy);
    }
    EXPECT_TRUE(runtime.Names().empty()) << "the ended copy's lock or socket stays behind";
    PosixRunningCopy next(runtime.Path());
    EXPECT_EQ(ClaimRunningCopy(next, Settings()), Claim::ThisIsTheCopy);
}

TEST_F(PosixRunningCopyTest, ACopyThatWasKilledLeavesNothingInTheWay) {
    // The child takes the copy's place and dies without any clean-up, as a killed copy does.
    InChild([&] {
        PosixRunningCopy killed(runtime.Path());
        if (ClaimRunningCopy(killed, Settings()) == Claim::ThisIsTheCopy) {
            ::_exit(0);
        }
        return std::string("the child did not become the copy");
    });
    ASSERT_FALSE(OnlyFileEndingIn(".sock").empty()) << "the killed copy's socket stays behind";

    PosixRunningCopy next(runtime.Path());
    ASSERT_EQ(ClaimRunningCopy(next, Settings()), Claim::ThisIsTheCopy);
    PosixRunningCopy later(runtime.Path());
    EXPECT_EQ(ClaimRunningCopy(later, Settings()), Claim::OtherCopyAsked);
    EXPECT_TRUE(next.TakeShowRequest());
}

TEST_F(PosixRunningCopyTest, AHolderThatNeverAnswersEndsTheWaitInAFewSeconds) {
    // The lock held by a copy without a socket: one stuck before it could listen.
    PosixRunningCopy stuck(runtime.Path());
    ASSERT_EQ(ClaimRunningCopy(stuck, Settings()), Claim::ThisIsTheCopy);
    ASSERT_EQ(::unlink(OnlyFileEndingIn(".sock").c_str()), 0);

    PosixRunningCopy waiting(runtime.Path());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ClaimRunningCopy(waiting, Settings()), Claim::OtherCopySilent);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Without a private $XDG_RUNTIME_DIR, what another user made in the shared /tmp (a folder or a link
// where the guard used to live) cannot switch the guard off: it lives in the user's cache folder.
// In a mount namespace with a /tmp of its own, so that nothing is planted in the machine's.
TEST_F(PosixRunningCopyTest, WithoutAPrivateRuntimeFolderWhatOthersPlantInTmpLeavesEveryStartGuarded) {
    const std::string settings = Settings();
    const std::string seen = InChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("quorvik-test-tmp", "/tmp", "tmpfs", 0, "mode=1777") != 0) {
            return "no mount namespace";
        }
        const std::string home = "/tmp/home";
        const std::string openRuntime = "/tmp/runtime";
        if (::mkdir(home.c_str(), 0700) != 0 || ::mkdir(openRuntime.c_str(), 0755) != 0) {
            return std::string("no home: ") + std::strerror(errno);
        }
        const std::string planted = "/tmp/quorvik-" + std::to_string(::geteuid());
        const std::string plantedBy = InChildWithoutRoot([&] {
            if (::mkdir("/tmp/theirs", 0777) != 0 || ::symlink("/tmp/theirs", planted.c_str()) != 0) {
                return std::string("could not plant: ") + std::strerror(errno);
            }
            return std::string();
        });
        if (!plantedBy.empty()) {
            return plantedBy;
        }
        ::setenv("XDG_RUNTIME_DIR", openRuntime.c_str(), 1);
        ::unsetenv("XDG_CACHE_HOME");
        ::setenv("HOME", home.c_str(), 1);
        const std::string folder = PosixRunningCopy::PrivateFolder();
        if (folder != home + "/.cache/quorvik" || !IsPrivateFolder(folder)) {
            return "the guard's folder is " + folder;
        }
        PosixRunningCopy first(folder);
        PosixRunningCopy second(PosixRunningCopy::PrivateFolder());
        if (ClaimRunningCopy(first, settings) != Claim::ThisIsTheCopy ||
            ClaimRunningCopy(second, settings) != Claim::OtherCopyAsked) {
            return std::string("the second start was not turned away");
        }
        return std::string();
    });
    if (seen == "no mount namespace" || seen.find("could not drop root") != std::string::npos) {
        GTEST_SKIP() << "needs root for a mount namespace and another user: " << seen;
    }
    EXPECT_EQ(seen, "");
}

TEST_F(PosixRunningCopyTest, ACacheFolderThatAnotherUserMadeIsRefused) {
    TempFolder home;
    const std::string cache = home.PathOf("cache");
    ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
    const std::string theirs = cache + "/quorvik";
    ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
    if (::chown(theirs.c_str(), 65534, 65534) != 0) {
        GTEST_SKIP() << "needs root to give a folder to another user";
    }
    const std::string seen = InChild([&] {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        return PosixRunningCopy::PrivateFolder();
    });
    EXPECT_EQ(seen, "");
    PosixRunningCopy copy(seen);
    EXPECT_EQ(ClaimRunningCopy(copy, Settings()), Claim::Unguarded);
    EXPECT_FALSE(copy.UnavailableReason().empty());
}

TEST_F(PosixRunningCopyTest, OnlyAFolderOfTheUsersOwnThatNoOneElseMayEnterIsUsed) {
    const std::string openFolder = runtime.PathOf("open");
    const std::string privateFolder = runtime.PathOf("private");
    const std::string link = runtime.PathOf("link");
    ASSERT_EQ(::mkdir(openFolder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(privateFolder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(privateFolder.c_str(), link.c_str()), 0);
    runtime.Write("file", "");

    EXPECT_TRUE(IsPrivateFolder(privateFolder));
    for (const std::string& refused : {openFolder, link, runtime.PathOf("file"), runtime.PathOf("missing")}) {
        EXPECT_FALSE(IsPrivateFolder(refused)) << refused;
        PosixRunningCopy copy(refused);
        EXPECT_EQ(ClaimRunningCopy(copy, Settings()), Claim::Unguarded) << refused;
        EXPECT_EQ(copy.RequestSocket(), -1);
    }
}

TEST_F(PosixRunningCopyTest, AnotherUserCannotReachTheChannel) {
    PosixRunningCopy copy(runtime.Path());
    ASSERT_EQ(ClaimRunningCopy(copy, Settings()), Claim::ThisIsTheCopy);
    const std::string socketPath = OnlyFileEndingIn(".sock");

    const std::string seen = InChildWithoutRoot([&] {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const int connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        const int error = errno;
        ::close(socket);
        return connected == 0 ? std::string("connected") : std::string(std::strerror(error));
    });
    if (seen == "could not drop root") {
        GTEST_SKIP() << "needs root to act as another user";
    }
    EXPECT_EQ(seen, std::strerror(EACCES));
    EXPECT_FALSE(copy.TakeShowRequest());
}

} // namespace
} // namespace quorvik::test
