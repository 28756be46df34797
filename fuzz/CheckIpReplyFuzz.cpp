// The check-IP reply's reader on any bytes a service may send: it never reads outside the reply,
// and what it gives is either a public address written in the reply as it is sent, or a reason.

#include "Check.h"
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
    return 0;
}
