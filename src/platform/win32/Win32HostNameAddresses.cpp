#include "platform/win32/Win32HostNameAddresses.h"

#include "platform/win32/Win32AdapterIpv6.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include <cstring>
#include <vector>

namespace quorvik::win32 {

namespace {

constexpr WORD kWinsockVersion = 0x0101; // 1.1

platform::Ipv4Address AddressOf(const void* bytes) {
    platform::Ipv4Address address;
    std::memcpy(address.data(), bytes, address.size());
    return address;
}

} // namespace

void Win32HostNameAddresses::BeginLookup() {
    WSADATA data{};
    // Not examined: after a failed start the calls that follow fail, and the lookup finds nothing.
    WSAStartup(kWinsockVersion, &data);
}

void Win32HostNameAddresses::EndLookup() {
    WSACleanup();
}

bool Win32HostNameAddresses::QueryHostName(std::span<char> buffer) {
    return gethostname(buffer.data(), static_cast<int>(buffer.size())) == 0;
}

std::vector<platform::Ipv4Address> Win32HostNameAddresses::ResolveIPv4(const std::string& name) {
    const hostent* entry = gethostbyname(name.c_str());
    std::vector<platform::Ipv4Address> addresses;
    if (entry == nullptr || entry->h_addrtype != AF_INET || entry->h_length != 4) {
        return addresses;
    }
    // Every entry in the resolver's order, repeats included: the lookup takes the last one, which a
    // repeat decides (A, B, A gives A).
    for (char** item = entry->h_addr_list; *item != nullptr; ++item) {
        addresses.push_back(AddressOf(*item));
    }
    return addresses;
}

namespace {

// The adapter list of one address family, in a buffer that holds it; empty when it cannot be had.
std::vector<unsigned char> AdapterList(ULONG family) {
    constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the two calls; a few tries are enough.
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(family, kFlags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()),
                                      &size);
    }
    if (result != NO_ERROR) {
        buffer.clear();
    }
    return buffer;
}

const IP_ADAPTER_ADDRESSES* FirstAdapter(const std::vector<unsigned char>& buffer) {
    return buffer.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
}

} // namespace

std::vector<platform::InterfaceAddress> Win32HostNameAddresses::InterfaceIPv4() {
    const std::vector<unsigned char> buffer = AdapterList(AF_INET);
    std::vector<platform::InterfaceAddress> addresses;
    for (const IP_ADAPTER_ADDRESSES* adapter = FirstAdapter(buffer); adapter != nullptr; adapter = adapter->Next) {
        const bool up = adapter->OperStatus == IfOperStatusUp;
        const bool loopback = adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
             unicast = unicast->Next) {
            const sockaddr* socketAddress = unicast->Address.lpSockaddr;
            if (socketAddress == nullptr || socketAddress->sa_family != AF_INET) {
                continue;
            }
            const auto* inet = reinterpret_cast<const sockaddr_in*>(socketAddress);
            addresses.push_back({AddressOf(&inet->sin_addr), up, loopback});
        }
    }
    return addresses;
}

std::vector<platform::InterfaceIpv6Address> Win32HostNameAddresses::InterfaceIPv6() {
    const std::vector<unsigned char> buffer = AdapterList(AF_INET6);
    return Ipv6AddressesOf(FirstAdapter(buffer));
}

} // namespace quorvik::win32
