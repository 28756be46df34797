#include "address/CurrentAddress.h"
#include "address/NoAddress.h"
#include "settings/SettingsKeys.h"

namespace quorvik {

std::string SelectCurrentAddress(std::uint8_t connectionType, const TOvInternetDetect& detector,
                                 const std::function<std::string()>& localHostAddress) {
    switch (connectionType) {
    case keys::kDialup:
        // The detector reports a link without an address as the empty text.
        return detector.IP().empty() ? std::string(kNoAddress) : detector.IP();
    case keys::kCableDsl:
        return localHostAddress();
    default:
        return {};
    }
}

} // namespace quorvik
