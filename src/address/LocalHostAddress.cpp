#include "address/LocalHostAddress.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quorvik {

namespace {

constexpr std::size_t kHostNameBufferSize = 64;

bool IsLoopback(const platform::Ipv4Address& address) {
    return address[0] == 127;
}

std::string DottedQuad(const platform::Ipv4Address& address) {
    return std::to_string(address[0]) + '.' + std::to_string(address[1]) + '.' + std::to_string(address[2]) + '.' +
           std::to_string(address[3]);
}

std::optional<std::string> HostName(platform::IHostAddresses& host) {
    std::array<char, kHostNameBufferSize> buffer{};
    if (!host.QueryHostName(buffer)) {
        return std::nullopt;
    }
    // A name cut off at the buffer's end is some other machine's name, or none.
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    if (end == buffer.end() || end == buffer.begin()) {
        return std::nullopt;
    }
    return std::string(buffer.begin(), end);
}

std::vector<platform::Ipv4Address> OwnInterfaceAddresses(platform::IHostAddresses& host) {
    std::vector<platform::Ipv4Address> addresses;
    for (const platform::InterfaceAddress& entry : host.InterfaceIPv4()) {
        if (entry.up && !entry.loopback && !IsLoopback(entry.address)) {
            addresses.push_back(entry.address);
        }
    }
    return addresses;
}

class LookupScope {
public:
    explicit LookupScope(platform::IHostAddresses& host) : host_(host) { host_.BeginLookup(); }
    ~LookupScope() { host_.EndLookup(); }
    LookupScope(const LookupScope&) = delete;
    LookupScope& operator=(const LookupScope&) = delete;

private:
    platform::IHostAddresses& host_;
};

} // namespace

std::string GetLocalHostAddress(platform::IHostAddresses& host) {
    const LookupScope lookup(host);
    const std::optional<std::string> name = HostName(host);
    if (!name) {
        return {};
    }
    std::vector<platform::Ipv4Address> addresses = host.ResolveIPv4(*name);
    if (addresses.empty()) {
        return {};
    }
    // The service would record a loopback address as the machine's address, which reaches nobody.
    std::erase_if(addresses, IsLoopback);
    if (addresses.empty()) {
        addresses = OwnInterfaceAddresses(host);
    }
    if (addresses.empty()) {
        return {};
    }
    return DottedQuad(addresses.back());
}

} // namespace quorvik
