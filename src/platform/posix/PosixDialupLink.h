#pragma once

#include "platform/DialupLink.h"
#include "platform/posix/PosixWatchedInterfaces.h"

#include <ifaddrs.h>

#include <optional>
#include <string>

namespace quorvik::posix {

// The decision on an interface list as getifaddrs returns it: a dial-up link is an interface whose
// hardware type is PPP and that is up and running; when exactly one such link exists and it has an
// IPv4 address, that address (the first, should it carry several) as dotted-quad text.
std::optional<std::string> DialupAddressFrom(const ifaddrs* interfaces);

// The dial-up link as the kernel's interface list shows it at the moment of the call, from the
// kept view rather than a dump of every interface at every poll.
class PosixDialupLink : public platform::IDialupLink {
public:
    explicit PosixDialupLink(PosixWatchedInterfaces& interfaces) : interfaces_(interfaces) {}
    std::optional<std::string> LocalAddress() override;

private:
    PosixWatchedInterfaces& interfaces_;
};

} // namespace quorvik::posix
