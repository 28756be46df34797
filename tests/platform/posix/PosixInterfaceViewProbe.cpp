// Runs inside a network namespace of the test's own: changes its interfaces step by step with
// iproute2 and after each compares the kept interface view with a full getifaddrs read. Prints one
// line per step ("ok <step>" or "MISMATCH <step>: view ... read ..."), then "full-reads <n>".
#include "IfaddrsSummary.h"
#include "platform/posix/PosixInterfaceView.h"
#include "platform/posix/PosixWatchedInterfaces.h"

#include <ifaddrs.h>
#include <poll.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quorvik::posix::PosixLinkSummary;

std::vector<PosixLinkSummary> FullRead() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(list, &freeifaddrs);
    return quorvik::test::SummaryFrom(owned.get());
}

std::string Describe(const std::vector<PosixLinkSummary>& links) {
    std::ostringstream text;
    for (const PosixLinkSummary& link : links) {
        text << "[" << link.index << " " << link.name << " type " << link.type << " flags " << std::hex << link.flags
             << std::dec;
        for (const auto& address : link.addresses) {
            char dotted[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, address.data(), dotted, sizeof dotted);
            text << " " << dotted;
        }
        text << "]";
    }
    return text.str();
}

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void Compare(quorvik::posix::PosixWatchedInterfaces& view, const std::string& step) {
    std::vector<PosixLinkSummary> kept = view.Current();
    std::vector<PosixLinkSummary> read = FullRead();
    // A carrier change (IFF_RUNNING) reaches a full read at once but comes as a message only when
    // the kernel's link watch has run, up to a second later: the view may lag by that much.
    for (int wait = 0; kept != read && wait < 30; ++wait) {
        pollfd news{view.Fd(), POLLIN, 0};
        poll(&news, 1, 100);
        kept = view.Current();
        read = FullRead();
    }
    if (kept == read) {
        std::printf("ok %s\n", step.c_str());
    } else {
        std::printf("MISMATCH %s: view %s read %s\n", step.c_str(), Describe(kept).c_str(), Describe(read).c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool overflow = argc > 1 && std::string(argv[1]) == "--overflow";
    if (overflow) {
        // A receive buffer too small for a burst: the view must notice the loss and read in full.
        quorvik::posix::PosixWatchedInterfaces view(1024);
        Run("ip link add veth0 type veth peer name veth1");
        std::string batch;
        for (int i = 1; i <= 200; ++i) {
            batch +=
                "address add 10.9." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) + "/32 dev veth0\n";
        }
        const std::string file = "/tmp/quorvik-view-batch-" + std::to_string(getpid());
        std::FILE* out = std::fopen(file.c_str(), "w");
        std::fputs(batch.c_str(), out);
        std::fclose(out);
        if (!Run("ip -batch " + file)) {
            std::printf("MISMATCH batch: ip -batch failed\n");
        }
        std::remove(file.c_str());
        Compare(view, "after a burst that overflowed the socket");
        std::printf("full-reads %d\n", view.FullReads());
        return 0;
    }

    quorvik::posix::PosixWatchedInterfaces view;
    Compare(view, "start");
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"loopback up", "ip link set lo up"},
        {"veth pair added", "ip link add veth0 type veth peer name veth1"},
        {"first address", "ip address add 10.1.0.2/24 dev veth0"},
        {"secondary in the same subnet", "ip address add 10.1.0.3/24 dev veth0"},
        {"second primary", "ip address add 10.2.0.2/16 dev veth0"},
        {"link-scope primary goes first", "ip address add 169.254.7.7/16 scope link dev veth0"},
        {"host-scope primary", "ip address add 10.5.0.1/32 scope host dev veth0"},
        {"one side up", "ip link set veth0 up"},
        {"both sides up, running", "ip link set veth1 up"},
        {"promote secondaries", "sysctl -w net.ipv4.conf.veth0.promote_secondaries=1"},
        {"primary removed, secondary promoted", "ip address del 10.1.0.2/24 dev veth0"},
        {"address moved", "ip address del 10.2.0.2/16 dev veth0 && ip address add 10.2.0.9/16 dev veth0"},
        {"down for renaming", "ip link set veth0 down"},
        {"renamed", "ip link set veth0 name wan0"},
        {"up again", "ip link set wan0 up"},
        {"point-to-point peer", "ip address add 10.3.0.1 peer 10.3.0.2 dev wan0"},
        {"labelled alias", "ip address add 10.4.0.1/24 label wan0:1 dev wan0"},
        {"flushed", "ip address flush dev wan0"},
        {"pair deleted", "ip link del wan0"},
    };
    for (const auto& [step, command] : steps) {
        if (!Run(command)) {
            std::printf("MISMATCH %s: the command failed: %s\n", step.c_str(), command.c_str());
            continue;
        }
        Compare(view, step);
    }
    std::printf("full-reads %d\n", view.FullReads());
    return 0;
}
