#pragma once

#include "platform/DialupLink.h"
#include "platform/posix/PosixWatchedInterfaces.h"

#include <optional>
#include <string>

namespace quorvik::posix {

// The dial-up link as the kernel's interface list shows it at the moment of the call, from the
// kept view rather than a dump of every interface at every poll (DialupAddressOf decides).
class PosixDialupLink : public platform::IDialupLink {
public:
    explicit PosixDialupLink(PosixWatchedInterfaces& interfaces) : interfaces_(interfaces) {}
    std::optional<std::string> LocalAddress() override;

private:
    PosixWatchedInterfaces& interfaces_;
};

} // namespace quorvik::posix
