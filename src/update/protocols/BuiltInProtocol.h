#pragma once

#include "update/UpdateProtocol.h"

#include <string>
#include <string_view>

namespace quorvik {

// The update request's URL: base, path, then "username", "password" and "IPAddress" in this order.
std::string BuildUpdateUrl(std::string_view serviceBase, std::string_view host, std::string_view password,
                           std::string_view address);

// The service's reply code: the first four printable characters of the body that stand outside
// markup. Markup does not nest, so one ">" closes however many "<" came before it.
std::string ExtractReplyCode(std::string_view body);

// The protocol of the service that Quorvik is built for, spoken by every host whose section names
// no other: the host, its password and the address in the query of an HTTP/1.0 GET, and a reply
// code in the body. A host is tried once for each address.
class BuiltInProtocol final : public UpdateProtocol {
public:
    TryRule Rule() const override { return TryRule::OncePerAddress; }
    // The service that the build is made for knows IPv4 alone, as it always did.
    Ipv6Support Ipv6Of(const HostSetup&) const override { return Ipv6Support::Ignored; }
    NonPublicAddress WithoutPublicAddress(const HostSetup&) const override { return NonPublicAddress::Sent; }
    UpdateRequest FirstRequest(const RequestInputs& inputs, platform::IDebugList& debugList) override;
    UpdateOutcome Read(const ReplyInputs& inputs) override;
};

} // namespace quorvik
