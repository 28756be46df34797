// The interface view that the kernel's messages keep, against a full getifaddrs read after every
// step of a sequence of changes, in a network namespace of the test's own (the probe runs inside).
#include "support/posix/NetworkNamespaceProbe.h"

#include <gmock/gmock.h>

#include <string>

namespace quorvik::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class PosixInterfaceView : public NetworkNamespaceProbeTest {
protected:
    PosixInterfaceView() : NetworkNamespaceProbeTest(QUORVIK_INTERFACE_VIEW_PROBE, 30) {}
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
