#include "address/CurrentAddress.h"
#include "settings/SettingsKeys.h"

namespace quorvik {

std::string SelectCurrentAddress(std::uint8_t connectionType, const TOvInternetDetect& detector,
                                 const std::function<std::string()>& localHostAddress) {
    switch (connectionType) {
    case keys::kDialup:
        // The update cycle knows "127.0.0.1" as "no address"; the detector reports that as the empty text.
        return detector.IP().empty() ? std::string("127.0.0.1") : detector.IP();
    case keys::kCableDsl:
        return localHostAddress();
    default:
        return {};
    }
}

} // namespace quorvik
