// The interface view that the kernel's messages keep, against a full getifaddrs read after every
// step of a sequence of changes, in a network namespace of the test's own (the probe runs inside).
#include "support/posix/ProbeCommand.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Bounded: a probe that hangs must not hang the test run.
const std::string kTimeout = "timeout --kill-after=5 30 ";
// A user namespace where the kernel allows one; as root, a network namespace without it.
const std::vector<std::string> kUnshare = {"unshare --user --map-root-user --net -- ", "unshare --net -- "};

class PosixInterfaceView : public ::testing::Test {
protected:
    void SetUp() override {
        unshare_ = FirstWorkingPrefix(kTimeout, kUnshare, "ip link set lo up && echo namespace-ok");
        if (unshare_.empty()) {
            GTEST_SKIP() << "cannot make a private network namespace here (unshare refused)";
        }
    }
    std::string Probe(const std::string& arguments = {}) {
        return CommandOutput(kTimeout + unshare_ + QUORVIK_INTERFACE_VIEW_PROBE + " " + arguments);
    }

    std::string unshare_;
};

TEST_F(PosixInterfaceView, StaysWhatAFullReadGivesThroughASequenceOfChanges) {
    const std::string output = Probe();
    EXPECT_THAT(output, Not(HasSubstr("MISMATCH"))) << output;
    EXPECT_THAT(output, HasSubstr("ok pair deleted")) << output;
    // At start, and once for the promoted secondary whose new place no message tells; every other
    // step was followed from the messages alone.
    EXPECT_THAT(output, HasSubstr("full-reads 2")) << output;
}

TEST_F(PosixInterfaceView, ReadsInFullAfterTheSocketLostMessages) {
    const std::string output = Probe("--overflow");
    EXPECT_THAT(output, HasSubstr("ok after a burst")) << output;
    EXPECT_THAT(output, Not(HasSubstr("full-reads 1\n"))) << output;
}

} // namespace
} // namespace quorvik::test
