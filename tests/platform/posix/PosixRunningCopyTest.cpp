#include "platform/posix/PosixRunningCopy.h"
#include "app/RunningCopyClaim.h"
#include "support/TempFolder.h"
#include "support/posix/ForkedChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quorvik::test {
namespace {

using namespace posix;
using namespace std::chrono_literals;
using Claim = RunningCopyClaim;

// The copy's event loop, on a thread of its own: it takes each request as it comes, until stopped.
class TakingRequests {
public:
    explicit TakingRequests(PosixRunningCopy& copy) : thread_([this, &copy] { Run(copy); }) {}
    ~TakingRequests() { Stop(); }
    TakingRequests(const TakingRequests&) = delete;
    TakingRequests& operator=(const TakingRequests&) = delete;

    // How many requests it took, counted once it has stopped: before, one may be answered and not
    // yet counted.
    int Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return shown_;
    }

private:
    void Run(PosixRunningCopy& copy) {
        while (!stop_) {
            pollfd waiting{copy.RequestSocket(), POLLIN, 0};
            if (::poll(&waiting, 1, 20) > 0 && copy.TakeShowRequest()) {
                ++shown_;
            }
        }
    }

    std::atomic<bool> stop_{false};
    int shown_ = 0;
    std::thread thread_;
};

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

    TakingRequests loop(first);
    PosixRunningCopy second(runtime.Path());
    EXPECT_EQ(ClaimRunningCopy(second, Settings()), Claim::OtherCopyAsked);
    EXPECT_EQ(second.RequestSocket(), -1) << "the second start listens for no one";

    // The same file reached through another spelling of its folder is the same file.
    PosixRunningCopy third(runtime.Path());
    EXPECT_EQ(ClaimRunningCopy(third, portable.Path() + "/./../" + portable.Path().substr(5) + "/quorvik.INI"),
              Claim::OtherCopyAsked);
    EXPECT_EQ(loop.Stop(), 2);
    EXPECT_FALSE(first.TakeShowRequest()) << "one start, one request";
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
    TakingRequests loop(next);
    PosixRunningCopy later(runtime.Path());
    EXPECT_EQ(ClaimRunningCopy(later, Settings()), Claim::OtherCopyAsked);
    EXPECT_EQ(loop.Stop(), 1);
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

// The system makes a connection even to a copy whose event loop hangs: only the copy's answer
// says that its window comes. A start that gave up waiting has told the user so, and its request is
// not carried out when the copy runs again; a start after that reaches the copy as before.
TEST_F(PosixRunningCopyTest, ACopyThatHangsIsSilentToEachStartAndShowsNoneOfThemLater) {
    PosixRunningCopy hung(runtime.Path());
    ASSERT_EQ(ClaimRunningCopy(hung, Settings()), Claim::ThisIsTheCopy);
    for (int start = 0; start < 2; ++start) {
        PosixRunningCopy later(runtime.Path());
        const auto begun = std::chrono::steady_clock::now();
        EXPECT_EQ(ClaimRunningCopy(later, Settings()), Claim::OtherCopySilent) << "start " << start;
        EXPECT_LT(std::chrono::steady_clock::now() - begun, 5s);
    }
    EXPECT_FALSE(hung.TakeShowRequest()) << "the first start that gave up";
    EXPECT_FALSE(hung.TakeShowRequest()) << "the second start that gave up";

    TakingRequests loop(hung);
    PosixRunningCopy next(runtime.Path());
    EXPECT_EQ(ClaimRunningCopy(next, Settings()), Claim::OtherCopyAsked);
    EXPECT_EQ(loop.Stop(), 1);
}

// Something of this user's on the copy's socket that is no copy: whatever it writes before it
// hangs up, a start is not taken in by it.
TEST_F(PosixRunningCopyTest, WhatAnswersOnTheSocketWithoutTheCopysWordIsNoCopy) {
    for (const std::string says : {"", "QVK", "QVK2", "HTTP/1.0 200 OK\r\n\r\n"}) {
        PosixRunningCopy holder(runtime.Path());
        ASSERT_EQ(ClaimRunningCopy(holder, Settings()), Claim::ThisIsTheCopy);
        std::thread stranger([&] {
            pollfd waiting{holder.RequestSocket(), POLLIN, 0};
            if (::poll(&waiting, 1, 5000) == 1) {
                const int caller = ::accept(holder.RequestSocket(), nullptr, nullptr);
                ::send(caller, says.data(), says.size(), MSG_NOSIGNAL);
                ::close(caller);
            }
        });
        PosixRunningCopy later(runtime.Path());
        EXPECT_EQ(ClaimRunningCopy(later, Settings()), Claim::OtherCopySilent) << '"' << says << '"';
        stranger.join();
    }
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
        if (ClaimRunningCopy(first, settings) != Claim::ThisIsTheCopy) {
            return std::string("the first start did not become the copy");
        }
        TakingRequests loop(first);
        if (ClaimRunningCopy(second, settings) != Claim::OtherCopyAsked) {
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
