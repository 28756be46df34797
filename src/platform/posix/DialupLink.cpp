/*
 * Finds the dial-up address with DialupAddressOf, from either a given interface list or the
 * current summary in interfaces_.
 */
#include "platform/posix/DialupLink.h"

#include "platform/posix/InterfaceView.h"

namespace quorvik::posix {

std::optional<std::string> DialupAddressFrom(const ifaddrs* interfaces) {
    return DialupAddressOf(SummaryFrom(interfaces));
}

std::optional<std::string> DialupLink::LocalAddress() {
    return DialupAddressOf(interfaces_.Current());
}

} // namespace quorvik::posix
