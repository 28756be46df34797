#pragma once

#include <optional>
#include <string>

namespace quorvik::platform {

// The system's view of its dial-up (PPP) connections, asked once a second by the connection detector.
class IDialupLink {
public:
    virtual ~IDialupLink() = default;
    // This machine's IPv4 address on the one active dial-up link, as dotted-quad text. Nothing when
    // no link is active, when more than one is, when the link has no address yet, or on any error.
    virtual std::optional<std::string> LocalAddress() = 0;
};

} // namespace quorvik::platform
