// How a start settles with the running copy of its settings file, on a scripted hold and channel.

#include "app/RunningCopyClaim.h"
#include "support/FakeApplication.h"
#include "support/QueuedMainThread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using Hold = platform::IRunningCopy::Hold;
using Knock = platform::IRunningCopy::Knock;

// Each call gives the next scripted answer, and the last one from then on.
template <typename Answer> Answer Next(std::deque<Answer>& script) {
    const Answer next = script.front();
    if (script.size() > 1) {
        script.pop_front();
    }
    return next;
}

class ScriptedRunningCopy : public platform::IRunningCopy {
public:
    ScriptedRunningCopy(std::deque<Hold> holds, std::deque<Knock> knocks)
        : holds_(std::move(holds)), knocks_(std::move(knocks)) {}

    Hold Take(const std::string& settingsPath) override {
        takenFor = settingsPath;
        ++taken;
        return Next(holds_);
    }
    Knock AskHolderToShow() override {
        ++asked;
        return Next(knocks_);
    }
    const std::string& UnavailableReason() const override { return reason_; }

    std::string takenFor;
    int taken = 0;
    int asked = 0;

private:
    std::deque<Hold> holds_;
    std::deque<Knock> knocks_;
    std::string reason_ = "No folder of the user's own for its lock";
};

struct ClaimCase {
    const char* name;
    std::deque<Hold> holds;
    std::deque<Knock> knocks;
    RunningCopyClaim claim;
    int taken;
    int asked;
};

void PrintTo(const ClaimCase& each, std::ostream* out) {
    *out << each.name;
}

class RunningCopyClaimTest : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(RunningCopyClaimTest, SettlesWithTheHolder) {
    const ClaimCase& each = GetParam();
    ScriptedRunningCopy copy(each.holds, each.knocks);
    int pauses = 0;
    EXPECT_EQ(ClaimRunningCopy(copy, "C:\\Quorvik\\quorvik.INI", [&] { ++pauses; }), each.claim);
    EXPECT_EQ(copy.takenFor, "C:\\Quorvik\\quorvik.INI");
    EXPECT_EQ(copy.taken, each.taken);
    EXPECT_EQ(copy.asked, each.asked);
    // A pause between two rounds, none before the first or after the last.
    EXPECT_EQ(pauses, each.taken - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Claims, RunningCopyClaimTest,
    ::testing::Values(
        ClaimCase{"TheFirstStartIsTheCopy", {Hold::Taken}, {Knock::Refused}, RunningCopyClaim::ThisIsTheCopy, 1, 0},
        ClaimCase{"NoGuardRunsUnguarded", {Hold::Unavailable}, {Knock::Refused}, RunningCopyClaim::Unguarded, 1, 0},
        ClaimCase{"AListeningHolderIsAskedOnce",
                  {Hold::HeldElsewhere},
                  {Knock::Answered},
                  RunningCopyClaim::OtherCopyAsked,
                  1,
                  1},
        ClaimCase{"AHolderThatOpensItsChannelLateIsAskedAgain",
                  {Hold::HeldElsewhere},
                  {Knock::NoOneListens, Knock::NoOneListens, Knock::NoOneListens, Knock::Answered},
                  RunningCopyClaim::OtherCopyAsked,
                  4,
                  4},
        ClaimCase{"AHolderThatIsEndingLeavesTheHoldToThisStart",
                  {Hold::HeldElsewhere, Hold::Taken},
                  {Knock::NoOneListens},
                  RunningCopyClaim::ThisIsTheCopy,
                  2,
                  1},
        ClaimCase{"AHolderThatNeverListensIsSilentAfterAFewSeconds",
                  {Hold::HeldElsewhere},
                  {Knock::NoOneListens},
                  RunningCopyClaim::OtherCopySilent,
                  100,
                  100},
        ClaimCase{"AStrangerOnTheChannelEndsTheWaitAtOnce",
                  {Hold::HeldElsewhere},
                  {Knock::NoOneListens, Knock::Refused},
                  RunningCopyClaim::OtherCopySilent,
                  2,
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowForLaterStartTest, BringsTheWindowBackAndToTheFront) {
    FakeApplication application;
    ShowForLaterStart(application);
    EXPECT_THAT(application.calls, ::testing::ElementsAre("Restore", "BringToFront"));
}

TEST(LaterStartRequestsTest, RequestsBeforeTheWindowIsWholeShowItOnceFromTheLoopAndLaterOnesAtOnce) {
    using namespace std::chrono_literals;
    FakeApplication application;
    QueuedMainThread loop;
    LaterStartRequests requests(application, loop);
    requests.Taken(); // while the connection question is up
    requests.Taken();
    loop.PumpUntil([] { return false; }, 20ms);
    EXPECT_THAT(application.calls, ::testing::IsEmpty()) << "the window is not whole yet";

    requests.WindowIsWhole();
    EXPECT_THAT(application.calls, ::testing::IsEmpty()) << "not inside start-up: from the event loop";
    loop.PumpUntil([] { return false; }, 20ms);
    EXPECT_THAT(application.calls, ::testing::ElementsAre("Restore", "BringToFront"));

    requests.Taken();
    requests.Taken();
    loop.PumpUntil([] { return false; }, 20ms);
    EXPECT_EQ(application.calls.size(), 6u) << "each later request at once, and nothing more from the loop";
}

TEST(UnguardedLineTest, SaysWhyOnTheDebugPage) {
    ScriptedRunningCopy copy({Hold::Unavailable}, {Knock::Refused});
    EXPECT_EQ(UnguardedLine(copy), "Cannot Guard Against A Second Copy: No folder of the user's own for its lock");
}

} // namespace
} // namespace quorvik::test
