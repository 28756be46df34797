// The real resolver, host name and interface list, in a namespace of the test's own, so that the
// machine's name, /etc/hosts and interfaces can be set without touching the machine's.
#include "support/TempFolder.h"
#include "support/posix/ProbeCommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

namespace fs = std::filesystem;

// Bounded: a resolver that hangs must not hang the test run.
const std::string kTimeout = "timeout --kill-after=5 20 ";
// A user namespace where the kernel allows one; as root, the other namespaces without it.
const std::vector<std::string> kUnshare = {"unshare --user --map-root-user --mount --net --uts --fork -- ",
                                           "unshare --mount --net --uts --fork -- "};

class HostNamespace : public ::testing::Test {
protected:
    void SetUp() override {
        unshare_ = FirstWorkingPrefix(kTimeout, kUnshare, "echo namespace-ok");
        if (unshare_.empty()) {
            GTEST_SKIP() << "cannot make a private user/mount/network/UTS namespace here (unshare refused)";
        }
        // Files only: no query may leave the namespace, not even one to a DNS server.
        std::ofstream(dir_ / "nsswitch.conf") << "hosts: files\n";
    }

    // The probe's answer for the host name with these hosts lines, or the reason it could not run.
    std::string Probe(const std::string& hostName, const std::string& hostsLines, bool withVeth) {
        const fs::path hosts = dir_ / "hosts";
        std::ofstream(hosts) << "127.0.0.1 localhost\n" << hostsLines;
        const std::string command = kTimeout + unshare_ + QUORVIK_HOST_ADDRESS_PROBE + " " + hostName + " " +
                                    hosts.string() + " " + (dir_ / "nsswitch.conf").string() +
                                    (withVeth ? " veth" : "");
        return CommandOutput(command);
    }

    std::string unshare_;
    TempFolder folder_{"host-ns"};
    const fs::path dir_ = folder_.Path();
};

struct NamespaceCase {
    const char* name;
    std::string hostsLines;
    bool withVeth;
    std::string expected;
};

void PrintTo(const NamespaceCase& c, std::ostream* os) {
    *os << c.name;
}

class HostNamespaceCases : public HostNamespace, public ::testing::WithParamInterface<NamespaceCase> {};

TEST_P(HostNamespaceCases, ResolvesTheMachinesOwnName) {
    const NamespaceCase& c = GetParam();
    const std::string output = Probe("quorvik-ns-test", c.hostsLines, c.withVeth);
    if (output.find("unavailable:") != std::string::npos) {
        GTEST_SKIP() << "the namespace could not be set up: " << output;
    }
    EXPECT_EQ(output, "address=[" + c.expected + "]\n");
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostNamespaceCases,
    ::testing::Values(
        NamespaceCase{"TwoLinesLastWins", "192.168.0.5 quorvik-ns-test\n10.0.0.7 quorvik-ns-test\n", false, "10.0.0.7"},
        NamespaceCase{"LoopbackOnlyWithOnlyLo", "127.0.1.1 quorvik-ns-test\n", false, ""},
        NamespaceCase{"LoopbackOnlyUpInterfaceStandsIn", "127.0.1.1 quorvik-ns-test\n", true, "192.0.2.10"},
        NamespaceCase{"UnknownNameGivesEmptyEvenWithAnInterface", "10.0.0.7 some-other-host\n", true, ""}),
    [](const ::testing::TestParamInfo<NamespaceCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvik::test
