#pragma once

#include "update/UpdateProtocol.h"

#include <optional>
#include <string>

namespace quorvik {

// A provider that no other protocol speaks, reached through the whole URL that the host's "server"
// key gives, with the host name, the login, the password and the address in its placeholders (see
// CustomUrl.h). Its reply confirms by its status, and by the host's "success" text when it has one.
// A host is tried until an answer settles it.
class CustomProtocol final : public UpdateProtocol {
public:
    TryRule Rule() const override { return TryRule::UntilSettled; }
    NonPublicAddress WithoutPublicAddress(const HostSetup& setup) const override;
    std::optional<outcome::Refused> CheckSetup(const std::string& host, const HostSetup& setup) const override;
    std::optional<ServiceAddress> ServiceOf(const HostSetup& setup) const override;
    Ipv6Support Ipv6Of(const HostSetup& setup) const override;
    UpdateRequest FirstRequest(const RequestInputs& inputs, platform::IDebugList& debugList) override;
    UpdateOutcome Read(const ReplyInputs& inputs) override;

private:
    std::string successText_; // of the host whose request is under way
};

} // namespace quorvik
