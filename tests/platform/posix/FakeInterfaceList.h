#pragma once

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace quorvik::test {

// An interface list laid out as getifaddrs returns it: every interface's link-level (AF_PACKET)
// entry first, in interface order, then the IPv4 entries, each entry carrying its interface's flags.
class FakeInterfaceList {
public:
    // "-" as an address adds an entry without any address, as the kernel lists some.
    FakeInterfaceList& Add(const std::string& name, unsigned short hardwareType, unsigned flags,
                           const std::vector<std::string>& ipv4 = {}) {
        Entry& link = links_.emplace_back(name, flags);
        auto* ll = reinterpret_cast<sockaddr_ll*>(&link.address);
        ll->sll_family = AF_PACKET;
        ll->sll_hatype = hardwareType;
        link.node.ifa_addr = reinterpret_cast<sockaddr*>(&link.address);
        for (const std::string& text : ipv4) {
            Entry& inet = inets_.emplace_back(name, flags);
            if (text == "-") {
                continue;
            }
            auto* in = reinterpret_cast<sockaddr_in*>(&inet.address);
            in->sin_family = AF_INET;
            inet_pton(AF_INET, text.c_str(), &in->sin_addr);
            inet.node.ifa_addr = reinterpret_cast<sockaddr*>(&inet.address);
        }
        return *this;
    }

    const ifaddrs* Head() {
        std::vector<ifaddrs*> order;
        for (Entry& entry : links_) {
            order.push_back(&entry.node);
        }
        for (Entry& entry : inets_) {
            order.push_back(&entry.node);
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i]->ifa_next = i + 1 < order.size() ? order[i + 1] : nullptr;
        }
        return order.empty() ? nullptr : order.front();
    }

private:
    struct Entry {
        Entry(const std::string& interfaceName, unsigned flags) : name(interfaceName) {
            node.ifa_name = name.data();
            node.ifa_flags = flags;
        }
        std::string name;
        sockaddr_storage address{};
        ifaddrs node{};
    };
    // Deques keep every entry where it is, so the links between them stay valid.
    std::deque<Entry> links_;
    std::deque<Entry> inets_;
};

} // namespace quorvik::test
