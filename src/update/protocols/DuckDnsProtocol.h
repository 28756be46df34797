#pragma once

#include "update/UpdateProtocol.h"
#include "update/protocols/TokenReplies.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// Where a host without a server= of its own is updated.
inline constexpr std::string_view kDuckDnsServer = "https://www.duckdns.org";

// The name DuckDNS knows a host by: what stands before ".duckdns.org" (in any letter case, a
// final "." allowed), or a single label as it is written. None for any other name: DuckDNS holds
// one record for each name directly under duckdns.org, and nothing else.
std::optional<std::string> DuckDnsSubname(std::string_view host);

// The update address: the service's base, "/update?domains=", the subname, "&token=", the token,
// then "&ip=" and the address, left empty when there is none so that DuckDNS takes the request's
// source address, and "&ipv6=" and the IPv6 address where there is one. Values are percent-encoded.
std::string BuildDuckDnsUrl(std::string_view serviceBase, std::string_view subname, std::string_view token,
                            std::string_view address, std::string_view address6 = {});

// DuckDNS: the account's token in the query of an HTTP/1.1 GET, and "OK" or "KO" in the reply.
// "KO" says only that the token or the name is wrong, so it reads as a wrong password and holds
// the host. A host is tried until an answer settles it.
class DuckDnsProtocol final : public UpdateProtocol {
public:
    TryRule Rule() const override { return TryRule::UntilSettled; }
    // An empty ip= has DuckDNS take the request's source address.
    NonPublicAddress WithoutPublicAddress(const HostSetup&) const override { return NonPublicAddress::LeftOut; }
    std::string_view OwnServer() const override { return kDuckDnsServer; }
    Ipv6Support Ipv6Of(const HostSetup&) const override { return Ipv6Support::Carried; }
    std::optional<outcome::Refused> CheckSetup(const std::string& host, const HostSetup& setup) const override;
    UpdateRequest FirstRequest(const RequestInputs& inputs, platform::IDebugList& debugList) override;
    UpdateOutcome Read(const ReplyInputs& inputs) override;

private:
    UpdateOutcome ReadBody(const ReplyInputs& inputs) const;

    ExchangeSecret token_;
};

} // namespace quorvik
