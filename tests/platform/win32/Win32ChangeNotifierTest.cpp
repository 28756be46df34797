// The Windows change notifier under Wine: the hosts file's folder watched for real, the address
// notices by their contract, since Wine registers them but never calls them.

#include "platform/win32/Win32ChangeNotifier.h"

#include "Win32Files.h"
#include "Win32Pump.h"
#include "platform/win32/Win32Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>
#include <vector>

namespace quorvik::test {
namespace {

using namespace std::chrono_literals;

class Win32ChangeNotifierTest : public ::testing::Test {
protected:
    Win32ChangeNotifierTest() {
        WriteWhole(Hosts(), "127.0.0.1 localhost\r\n");
        notifier_.Watch([this](const platform::SystemChanges& changes) { calls.push_back(changes); });
        // Whatever the fixture's own write brings comes and goes before the test begins.
        PumpFor(100ms);
        calls.clear();
    }

    std::string Hosts() const { return folder_.PathOf("hosts"); }
    // Waits for a first call, and a while longer for any that should not come.
    void PumpAfterChange() {
        EXPECT_TRUE(PumpUntil([this] { return !calls.empty(); }, 5s)) << "no call within 5 s";
        PumpFor(200ms);
    }

    WideNamedFolder folder_;
    platform::ExceptionGuard guard_;
    win32::Win32ChangeNotifier notifier_{guard_, win32::Utf8ToWide(folder_.Path())};
    std::vector<platform::SystemChanges> calls;
};

TEST_F(Win32ChangeNotifierTest, ABurstOfHostFileWritesIsOneCallOnTheMessageLoop) {
    for (int i = 0; i < 5; ++i) {
        WriteWhole(Hosts(), "10.0.0." + std::to_string(i) + " quorvik\r\n");
    }
    EXPECT_TRUE(calls.empty()) << "never inside the change itself";
    PumpAfterChange();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].hostFiles);
    EXPECT_FALSE(calls[0].interfaces);
}

TEST_F(Win32ChangeNotifierTest, SeesTheHostsFileReplacedAndRemovedButNoOtherFile) {
    WriteWhole(folder_.PathOf("networks"), "loopback 127\r\n");
    WriteWhole(folder_.PathOf("hosts.bak"), "10.0.0.1 quorvik\r\n");
    PumpFor(300ms);
    EXPECT_TRUE(calls.empty()) << "a file beside the hosts file is no change of it";

    // An editor's save: the new text written beside it, then put in its place.
    ASSERT_TRUE(MoveFileExW(win32::Utf8ToWide(folder_.PathOf("hosts.bak")).c_str(), win32::Utf8ToWide(Hosts()).c_str(),
                            MOVEFILE_REPLACE_EXISTING));
    PumpAfterChange();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].hostFiles);

    calls.clear();
    ASSERT_TRUE(DeleteFileW(win32::Utf8ToWide(Hosts()).c_str()));
    PumpAfterChange();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Win32ChangeNotifierTest, NoticesFromTheSystemsThreadsAreOneCallOnThisThread) {
    // What the address and interface callbacks do when the system calls them on its own threads.
    const DWORD uiThread = GetCurrentThreadId();
    DWORD calledOn = 0;
    notifier_.Watch([&](const platform::SystemChanges& changes) {
        calls.push_back(changes);
        calledOn = GetCurrentThreadId();
    });
    std::thread system([this] {
        notifier_.NoteFromAnyThread({.interfaces = true});
        notifier_.NoteFromAnyThread({.interfaces = true});
    });
    system.join();
    EXPECT_TRUE(calls.empty());
    PumpAfterChange();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].interfaces);
    EXPECT_FALSE(calls[0].hostFiles);
    EXPECT_EQ(calledOn, uiThread);
}

TEST_F(Win32ChangeNotifierTest, NoCallOnceTheHandlerIsGone) {
    notifier_.Watch({});
    WriteWhole(Hosts(), "10.0.0.9 quorvik\r\n");
    notifier_.NoteFromAnyThread({.interfaces = true});
    PumpFor(300ms);
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace quorvik::test
