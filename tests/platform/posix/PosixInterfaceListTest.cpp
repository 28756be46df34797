#include "platform/posix/PosixInterfaceList.h"

#include "FakeInterfaceList.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <net/if_arp.h>

namespace quorvik::test {
namespace {

using platform::InterfaceAddress;
using test::FakeInterfaceList;

TEST(InterfaceIPv4From, KeepsKernelOrderAndFlagsAndSkipsEntriesWithoutIPv4) {
    FakeInterfaceList list;
    list.Add("lo", ARPHRD_LOOPBACK, IFF_UP | IFF_RUNNING | IFF_LOOPBACK, {"127.0.0.1"});
    list.Add("eth0", ARPHRD_ETHER, IFF_UP | IFF_RUNNING | IFF_BROADCAST, {"192.168.1.20", "192.168.1.21"});
    list.Add("wlan0", ARPHRD_ETHER, IFF_BROADCAST, {"10.0.0.9"});
    list.Add("ppp0", ARPHRD_PPP, IFF_UP | IFF_RUNNING | IFF_POINTOPOINT, {"-"});
    const std::vector<InterfaceAddress> expected{
        {{127, 0, 0, 1}, true, true},
        {{192, 168, 1, 20}, true, false},
        {{192, 168, 1, 21}, true, false},
        {{10, 0, 0, 9}, false, false},
    };
    EXPECT_EQ(posix::InterfaceIPv4From(list.Head()), expected);
}

} // namespace
} // namespace quorvik::test
