#include "update/Ipv6Use.h"

#include "platform/AsciiText.h"

namespace quorvik {

std::optional<Ipv6Use> ReadIpv6Use(std::string_view value) {
    if (value.empty() || ascii::EqualIgnoringCase(value, "no")) {
        return Ipv6Use::No;
    }
    if (ascii::EqualIgnoringCase(value, "yes")) {
        return Ipv6Use::Yes;
    }
    if (ascii::EqualIgnoringCase(value, "only")) {
        return Ipv6Use::Only;
    }
    return std::nullopt;
}

} // namespace quorvik
