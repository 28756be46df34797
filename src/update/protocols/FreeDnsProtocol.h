#pragma once

#include "update/UpdateProtocol.h"
#include "update/protocols/TokenReplies.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// Where a host without a server= of its own is updated.
inline constexpr std::string_view kFreeDnsServer = "https://sync.afraid.org";

// The update address of one record: the service's base, "/u/", the record's update token and "/",
// then "?ip=" and the address unless there is none (afraid.org then takes the request's source
// address). Values are percent-encoded.
std::string BuildFreeDnsUrl(std::string_view serviceBase, std::string_view token, std::string_view address);

// What an afraid.org reply means.
enum class FreeDnsOutcome {
    Confirmed, // "Updated ...", "No IP change detected ..."
    Refused,   // "ERROR: ...": the token or the record is wrong until the user acts
    TryLater,  // anything else
};

struct FreeDnsReply {
    FreeDnsOutcome outcome = FreeDnsOutcome::TryLater;
    std::string said;  // the reply's first line as the Debug page may show it
    std::string named; // the last address the line names ("... to 203.0.113.7"); empty: none
};

// `secret` is masked in what the reply says.
FreeDnsReply ReadFreeDnsReply(std::string_view body, std::string_view secret);

// FreeDNS (afraid.org), by the per-record update token of its second interface: the token in the
// path of an HTTP/1.1 GET and a line of text in the reply. The host name is not sent: the token
// alone names the record. A host is tried until an answer settles it. The AAAA record has a token
// of its own, the host's "password6": a host updated for both families sends the A record's
// request, then the AAAA record's, and the exchange ends with the second reply.
class FreeDnsProtocol final : public UpdateProtocol {
public:
    TryRule Rule() const override { return TryRule::UntilSettled; }
    // Without ?ip= afraid.org takes the request's source address.
    NonPublicAddress WithoutPublicAddress(const HostSetup&) const override { return NonPublicAddress::LeftOut; }
    std::string_view OwnServer() const override { return kFreeDnsServer; }
    Ipv6Support Ipv6Of(const HostSetup& setup) const override;
    UpdateRequest FirstRequest(const RequestInputs& inputs, platform::IDebugList& debugList) override;
    UpdateOutcome Read(const ReplyInputs& inputs) override;

private:
    UpdateOutcome ReadBody(const ReplyInputs& inputs);
    // The AAAA record's request waiting for the A record's reply, and the tokens, all wiped.
    void Forget();

    ExchangeSecret token_;
    ExchangeSecret token6_;
    std::optional<UpdateRequest> ipv6Request_; // its URL carries the AAAA record's token
    bool reading6_ = false;                    // the request under way is the AAAA record's
    std::optional<std::string> confirmed4_;    // what the A record's reply confirmed, during the AAAA request
};

} // namespace quorvik
