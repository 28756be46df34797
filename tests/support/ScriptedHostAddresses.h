#pragma once

#include "platform/HostAddresses.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace quorvik::test {

// A machine whose host name, resolver answers and interface list a test sets.
class ScriptedHostAddresses : public platform::IHostAddresses {
public:
    // Like gethostname: the name and its terminating zero, cut off at the buffer's end.
    void BeginLookup() override { ++lookupsBegun; }
    void EndLookup() override { ++lookupsEnded; }

    bool QueryHostName(std::span<char> buffer) override {
        outsideLookup |= lookupsBegun == lookupsEnded;
        if (hostNameQueryFails) {
            return false;
        }
        const std::string withZero = hostName + '\0';
        std::copy_n(withZero.begin(), std::min(withZero.size(), buffer.size()), buffer.begin());
        return true;
    }

    std::vector<platform::Ipv4Address> ResolveIPv4(const std::string& name) override {
        outsideLookup |= lookupsBegun == lookupsEnded;
        askedNames.push_back(name);
        const auto found = resolver.find(name);
        return found == resolver.end() ? std::vector<platform::Ipv4Address>{} : found->second;
    }

    std::vector<platform::InterfaceAddress> InterfaceIPv4() override {
        outsideLookup |= lookupsBegun == lookupsEnded;
        return interfaces;
    }

    std::vector<platform::InterfaceIpv6Address> InterfaceIPv6() override { return interfaces6; }

    std::string hostName = "quorvik-box";
    bool hostNameQueryFails = false;
    std::map<std::string, std::vector<platform::Ipv4Address>> resolver;
    std::vector<platform::InterfaceAddress> interfaces;
    std::vector<platform::InterfaceIpv6Address> interfaces6;
    std::vector<std::string> askedNames;
    int lookupsBegun = 0;
    int lookupsEnded = 0;
    bool outsideLookup = false; // a query came before a begin or after its end
};

} // namespace quorvik::test
