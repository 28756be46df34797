// A dyndns2 provider's reply and the Retry-After of a busy one, as they come: a reply confirms no
// address but the one sent (or, when none was sent, an address that reads back as itself), what
// the Debug page shows of it is printable ASCII, and a wait is never negative.

#include "Check.h"
#include "address/IpAddress.h"
#include "update/RetryAfter.h"
#include "update/protocols/DynDns2Protocol.h"

#include <string>

namespace {

bool Printable(const std::string& text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvik;
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    const DynDns2Reply reply = ReadDynDns2Reply(body);
    FUZZ_CHECK(Printable(reply.Said()));
    if (const auto confirmed = AddressConfirmed(reply, "203.0.113.10")) {
        FUZZ_CHECK(*confirmed == "203.0.113.10");
    }
    if (const auto confirmed = AddressConfirmed(reply, ""); confirmed && !confirmed->empty()) {
        const auto address = IpAddress::Parse(*confirmed);
        FUZZ_CHECK(address && address->Text() == *confirmed);
    }

    if (const auto address = IpAddress::Parse(body)) {
        const auto again = IpAddress::Parse(address->Text());
        FUZZ_CHECK(again && *again == *address && again->Text() == address->Text());
    }

    // The same bytes as the value, as the reply's date, and both.
    const std::size_t half = size / 2;
    for (const auto& [value, date] :
         {std::pair{body, std::string_view()}, std::pair{body.substr(0, half), body.substr(half)}}) {
        if (const auto wait = RetryAfterWait(value, date, std::chrono::seconds(1'700'000'000))) {
            FUZZ_CHECK(wait->count() >= 0);
        }
    }
    if (const auto time = ParseHttpDate(body)) {
        FUZZ_CHECK(time->count() >= 0);
    }
    return 0;
}
