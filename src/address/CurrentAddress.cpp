#include "address/CurrentAddress.h"

namespace quorvik {

namespace {
constexpr std::uint8_t kDialup = 0;
constexpr std::uint8_t kCableDsl = 1;
} // namespace

std::string SelectCurrentAddress(std::uint8_t connectionType, const TOvInternetDetect& detector,
                                 const std::function<std::string()>& localHostAddress) {
    switch (connectionType) {
    case kDialup:
        // The update cycle knows "127.0.0.1" as "no address"; the detector reports that as the empty text.
        return detector.IP().empty() ? std::string("127.0.0.1") : detector.IP();
    case kCableDsl:
        return localHostAddress();
    default:
        return {};
    }
}

} // namespace quorvik
