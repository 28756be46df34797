// The check-IP reply's readers on any bytes a service may send: they never read outside the reply,
// and what they give is either a public address written in the reply as it is sent (IPv4) or a
// global IPv6 address, or a reason.

#include "Check.h"
#include "address/HostIpv6Address.h"
#include "address/IpAddress.h"
#include "address/PublicAddress.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const quorvik::CheckIpReading reading = quorvik::ReadCheckIpReply(body);
    FUZZ_CHECK(reading.address.has_value() == reading.refusal.empty());
    if (reading.address) {
        FUZZ_CHECK(quorvik::IsPublicIpv4(*reading.address));
        // No leading zeros: the address stands in the reply exactly as it is sent.
        FUZZ_CHECK(body.find(quorvik::DottedQuad(*reading.address)) != std::string_view::npos);
    }
    const quorvik::CheckIp6Reading reading6 = quorvik::ReadCheckIp6Reply(body);
    FUZZ_CHECK(reading6.address.has_value() == reading6.refusal.empty());
    if (reading6.address) {
        FUZZ_CHECK(quorvik::IsGlobalIpv6(*reading6.address));
        const auto again = quorvik::IpAddress::Parse(quorvik::Ipv6Text(*reading6.address));
        FUZZ_CHECK(again && again->Octets() == *reading6.address);
    }
    return 0;
}
