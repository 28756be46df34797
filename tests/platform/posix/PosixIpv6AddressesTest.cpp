// The IPv6 addresses that the kernel's messages keep in the interface view, with the flags and
// lifetimes that decide which one stands for the machine, in a network namespace of the test's
// own (the probe runs inside).
#include "support/posix/NetworkNamespaceProbe.h"

#include <gmock/gmock.h>

#include <string>

namespace quorvik::test {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

class PosixIpv6Addresses : public NetworkNamespaceProbeTest {
protected:
    PosixIpv6Addresses() : NetworkNamespaceProbeTest(QUORVIK_IPV6_ADDRESSES_PROBE, 40) {}
};

TEST_F(PosixIpv6Addresses, ReportsTheKernelsFlagsAndLifetimesAndTheStableAddressIsChosen) {
    const std::string output = Probe();
    EXPECT_THAT(output, Not(HasSubstr("MISMATCH"))) << output;
    // mngtmpaddr (above the eighth bit, so only in IFA_FLAGS) marks the stable address; the
    // kernel's temporary beside it is reported and never chosen.
    EXPECT_THAT(output, HasSubstr("stable with temporaries: changed 1 chosen 2001:db8:1::10\n")) << output;
    EXPECT_THAT(output, ContainsRegex("  2001:db8:1::10 up global stable preferred 1(800|7[0-9][0-9])\n")) << output;
    EXPECT_THAT(output, ContainsRegex("  2001:db8:1:0:[0-9a-f:]+ up global temporary preferred 1(800|7[0-9][0-9])\n"))
        << output;
    EXPECT_THAT(output, HasSubstr("deprecated added: changed 1 chosen 2001:db8:1::10\n")) << output;
    EXPECT_THAT(output, HasSubstr("  2001:db8:1::20 up global deprecated preferred 0\n")) << output;
    // Both prefixes preferred: the one with more preferred time left.
    EXPECT_THAT(output, HasSubstr("new prefix: changed 1 chosen 2001:db8:2::10\n")) << output;
    // A renewal of the lifetimes is taken in without counting as a change.
    EXPECT_THAT(output, HasSubstr("old prefix renewed: changed 0 chosen 2001:db8:1::10\n")) << output;
    EXPECT_THAT(output, HasSubstr("old prefix deprecated: changed 1 chosen 2001:db8:2::10\n")) << output;
    EXPECT_THAT(output, HasSubstr("tentative on a link without carrier: changed 1 chosen 2001:db8:2::10\n")) << output;
    EXPECT_THAT(output, HasSubstr("  2001:db8:9::1 up global tentative stable preferred forever\n")) << output;
    // Link-local addresses have a narrower scope.
    EXPECT_THAT(output, ContainsRegex("  fe80::[0-9a-f:]+ up stable preferred forever\n")) << output;
    EXPECT_THAT(output, HasSubstr("permanent: changed 1 chosen 2001:db8:7::1\n")) << output;
    EXPECT_THAT(output, HasSubstr("link down: changed 1 chosen none\n")) << output;
    EXPECT_THAT(output, HasSubstr("link up: changed 1 chosen 2001:db8:7::1\n")) << output;
    EXPECT_THAT(output, HasSubstr("full-reads 1\n")) << output;
}

// The kernel's own configuration from a router's advertisements, with privacy addresses on and
// stable-privacy identifiers: the stable address (its flag only in IFA_FLAGS) of the prefix with
// the most preferred time is chosen, never the temporary beside it.
TEST_F(PosixIpv6Addresses, ChoosesTheKernelsStableAddressOverItsTemporariesAsPrefixesComeAndGo) {
    const std::string output = Probe("--router");
    EXPECT_THAT(output, Not(HasSubstr("MISMATCH"))) << output;
    EXPECT_THAT(output, HasSubstr("advertised: chosen 2001:db8:a:: stable, 1 temporary in 2001:db8:a::\n")) << output;
    EXPECT_THAT(
        output,
        HasSubstr("second prefix, shorter preferred: chosen 2001:db8:a:: stable, 1 temporary in 2001:db8:b::\n"))
        << output;
    EXPECT_THAT(output, HasSubstr("first prefix deprecated: chosen 2001:db8:b:: stable")) << output;
    EXPECT_THAT(output, HasSubstr("first prefix again: chosen 2001:db8:a:: stable")) << output;
}

} // namespace
} // namespace quorvik::test
