#pragma once

#include "update/CredentialNotes.h"
#include "update/UpdateProtocol.h"
#include "update/protocols/Presets.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// HTTP Basic credentials for an Authorization line: "Basic " and login ":" password in base64.
std::string BasicCredentials(std::string_view login, std::string_view password);
// Why a login cannot go into Basic credentials, for the Debug page; empty when it can. The first
// colon ends the login there, so the service would read another account and a wrong password.
std::string LoginProblem(std::string_view login);

// The dyndns2 update address: the service's base, "/nic/update?hostname=" and the host, then
// "&myip=" (or "&" and `addressKey` "=") and the address unless the address is empty (the service
// then takes the request's source address). Values are percent-encoded.
std::string BuildDynDns2Url(std::string_view serviceBase, std::string_view host, std::string_view address,
                            std::string_view addressKey = "myip");

// What a dyndns2 reply means for the host.
enum class DynDns2Outcome {
    Confirmed,   // "good", "nochg": the host points to the address
    BadPassword, // "badauth"
    BadHostName, // "nohost", "notfqdn", "!yours", "!active": the name is not this account's
    Refused,     // a word asking not to be sent again until the host is set up anew
    TryLater,    // the service's trouble ("911", "dnserr") or a word it does not document
};

struct DynDns2Reply {
    DynDns2Outcome outcome = DynDns2Outcome::TryLater;
    std::string word; // the first word of the body's first line, printable ASCII only, shortened
    // What follows the word on its line, up to a blank: the address that "good" and "nochg" name.
    // As it came, for the comparison; shown only through Said().
    std::string named;

    // The word and what it named, as the Debug page may show them.
    std::string Said() const;
};

DynDns2Reply ReadDynDns2Reply(std::string_view body);

// The address that a confirming reply confirms for a request that carried `sent` (empty: none,
// and the service took the request's source address): the one sent when the reply names none,
// the one named when none was sent. None when the reply names another address than the one sent,
// or something that is no address: the service has then not confirmed what was asked.
std::optional<std::string> AddressConfirmed(const DynDns2Reply& reply, std::string_view sent);

// The protocol that most providers speak: the host and the address in the query of an HTTP/1.1
// GET that names Quorvik, the login and password as Basic credentials, and a word in the reply.
// A host is tried until an answer settles it. A preset's provider brings its server, its login,
// its address keys and its User-Agent.
class DynDns2Protocol final : public UpdateProtocol {
public:
    DynDns2Protocol() = default;
    explicit DynDns2Protocol(const Preset& preset) : preset_(&preset) {}

    TryRule Rule() const override { return TryRule::UntilSettled; }
    NonPublicAddress WithoutPublicAddress(const HostSetup& setup) const override;
    std::optional<outcome::Refused> CheckSetup(const std::string& host, const HostSetup& setup) const override;
    std::string_view OwnServer() const override;
    Ipv6Support Ipv6Of(const HostSetup& setup) const override;
    UpdateRequest FirstRequest(const RequestInputs& inputs, platform::IDebugList& debugList) override;
    UpdateOutcome Read(const ReplyInputs& inputs) override;

private:
    UpdateOutcome ReadEnding(const ReplyInputs& inputs);
    UpdateOutcome ReadBody(const ReplyInputs& inputs);
    // Whether the provider takes one family per request: one key for both, or a server for each.
    bool OneFamilyPerRequest() const;
    // The query of a request that carries both families at once.
    std::string BothFamiliesUrl(const RequestInputs& inputs) const;
    // A request of one family, to the server of that family.
    std::string OneFamilyUrl(const RequestInputs& inputs, bool ipv6) const;
    // The IPv4 address that a confirming reply confirms, or none; `sent6` is the IPv6 address that
    // the request carried, which an address in the reply may name instead.
    std::optional<std::string> Confirmed4(const DynDns2Reply& reply, std::string_view sent4,
                                          std::string_view sent6) const;
    // The name that goes into the credentials, as the preset's provider expects it.
    std::string LoginOf(const std::string& host, const HostSetup& setup) const;

    const Preset* preset_ = nullptr; // none: plain dyndns2, at the server that the host names
    bool accountWide_ = false;       // the exchange under way is for the preset's account-wide name
    // The IPv6 request of a provider that takes one family per request, sent once the IPv4 one
    // is confirmed; it carries the credentials, and is wiped once sent or given up.
    std::optional<UpdateRequest> ipv6Request_;
    // What the IPv4 request of a pair confirmed, once its IPv6 request is under way.
    std::optional<std::string> confirmed4_;

    CredentialNotes credentialNotes_;
};

} // namespace quorvik
