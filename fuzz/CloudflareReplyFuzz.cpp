// A reply of Cloudflare's API as it comes, under each status that matters: no reader throws, what
// the Debug page shows of it is short printable ASCII, and a zone or record found has an id.

#include "Check.h"
#include "update/protocols/CloudflareApi.h"

#include <array>
#include <string>

namespace {

bool Shown(const std::string& text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return text.size() <= 100;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvik;
    constexpr std::array kStatuses{200, 0, 302, 400, 401, 403, 404, 429, 503};
    if (size == 0) {
        return 0;
    }
    // The first byte picks the status, the rest is the body.
    const int status = kStatuses[data[0] % kStatuses.size()];
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);

    const CloudflareZoneAnswer zone = ReadCloudflareZones(status, body, "example.com");
    FUZZ_CHECK(Shown(zone.reason));
    FUZZ_CHECK((zone.lookup == CloudflareLookup::Found) == !zone.id.empty());

    const CloudflareRecordAnswer record =
        ReadCloudflareRecords(status, body, CloudflareRecordType::A, "home.example.com");
    FUZZ_CHECK(Shown(record.reason));
    FUZZ_CHECK((record.lookup == CloudflareLookup::Found) == !record.id.empty());

    const CloudflareChangeAnswer change = ReadCloudflareChange(status, body);
    FUZZ_CHECK(Shown(change.reason));
    FUZZ_CHECK(change.change != CloudflareChange::Confirmed || change.reason.empty());
    return 0;
}
