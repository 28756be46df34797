/*
 * Caches the selected IPv6 text between ticks: a reading that is due also clears the reasons that
 * made it due, and otherwise the stored text is returned untouched.
 */
#include "app/CurrentIpv6Reading.h"

#include "address/HostIpv6Address.h"

namespace quorvik {

const std::string& CurrentIpv6Reading::AtTick(std::uint8_t connectionType) {
    const auto now = clock_.Now();
    const bool due = !lastRead_ || changed_ || connectionType != connectionType_ || now - *lastRead_ >= kReadAgainAfter;
    if (due) {
        lastRead_ = now;
        changed_ = false;
        connectionType_ = connectionType;
        ++readings_;
        address_ = SelectCurrentIpv6(connectionType, host_.InterfaceIPv6());
    }
    return address_;
}

} // namespace quorvik
