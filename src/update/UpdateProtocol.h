#pragma once

#include "platform/UtcClock.h"
#include "platform/Widgets.h"
#include "settings/PasswordStore.h"
#include "update/HostSetup.h"
#include "update/HttpClient.h"
#include "update/ServiceAddress.h"
#include "update/UpdateRetries.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quorvik {

// How the hosts of a protocol are tried again.
enum class TryRule {
    // Once for each address: whatever the outcome, the host waits for the address to change, and a
    // refusal holds nothing back.
    OncePerAddress,
    // Until an answer settles the host: a passing failure waits by the rules of UpdateRetries, and
    // the host is tried again for the same address; a refusal, or a server or setup that cannot be
    // used, holds the host until its setup changes.
    UntilSettled,
};

// What a host of a protocol is sent while the current address is not public (a private, loopback,
// link-local or shared one, such as the local network's address behind a router), which a
// provider would publish as it stands.
enum class NonPublicAddress {
    // As it stands: the service that the build is made for is sent whatever address the machine has.
    Sent,
    // The request goes without it, and the provider takes the address that the request comes from.
    LeftOut,
    // The protocol cannot go without an address: the host is not sent until a public one comes.
    Waits,
};

// What a host's "ipv6" key does for a protocol.
enum class Ipv6Support {
    Ignored, // the protocol takes IPv4 alone and reads no "ipv6" key: the built-in one
    None,    // the protocol cannot send an IPv6 address: a host that asks for one is told so
    Carried, // the protocol sends the IPv6 address as its provider documents it
    // The provider updates the IPv6 record with a secret of its own, the host's "password6", which
    // the host lacks: it is updated as if it could not send IPv6.
    WantsPassword6,
};

// One request of an update exchange.
struct UpdateRequest {
    std::string url;      // may carry the secret: wiped once it has been handed to the client
    HttpRequestForm form; // its method and body too, for a provider's API that changes a record
};

// What a protocol builds a host's first request from.
struct RequestInputs {
    const std::string& host;
    const HostSetup& setup;
    std::string_view serviceBase; // scheme, host name and port of the service the host uses
    // The address that the request carries: the one written to "lasttried", or none ("") when
    // there is none or the protocol leaves one that is not public out; the service then takes the
    // request's source address.
    std::string_view address;
    // The update cycle's current address as the request goes out: a wait for the keyring on the
    // way there may have let a tick change it.
    std::string_view currentAddress;
    const PasswordStore::Result& password;
    // The IPv6 address that the request carries, for a host that asks for IPv6; none ("") when it
    // does not, or none is known: the provider then keeps the record it has.
    std::string_view address6 = {};
    // Whether the IPv4 record is updated at all: not for a host that asks for IPv6 alone, whose
    // request must neither carry an IPv4 address nor let the provider take the source address.
    bool ipv4 = true;
    // The host's "password6", for a protocol whose IPv6 record has a secret of its own; empty
    // where the host asks for no IPv6.
    std::string_view password6 = {};
};

// Which of the client's events ended the request.
enum class HttpEnding { Success, Failure, AuthenticationNeeded, ConnectionFailed, InvalidHost };

// What a protocol reads one ending of a request from.
struct ReplyInputs {
    HttpEnding ending;
    const HttpClientReply& reply;
    std::string_view address;            // as in RequestInputs
    std::string_view currentAddress;     // the update cycle's, as the reply arrives
    const platform::IUtcClock& utcClock; // for a Retry-After date that comes without a Date line
    std::string_view address6 = {};      // as in RequestInputs
    bool ipv4 = true;                    // as in RequestInputs
};

// What one ending of a request means for the host. Each outcome but AlreadyTold ends the exchange
// with its line on the Debug page, indented under the attempt's "Updating Host:" line.
// What a refusal is about, so that the user can be told what to mend.
enum class RefusedFor {
    Setup,    // anything else about the setup: the line names it
    Password, // the password, token or key was not taken
    HostName, // the provider knows no such host, or not under that account
    Server,   // the host's own server cannot be used as written
};

namespace outcome {
// The service points the host to `address`, which is stored as its "pointsto", and to
// `address6` where an IPv6 address was confirmed, stored as its "pointsto6". A confirmation of one
// family writes only that family's key.
struct Confirmed {
    std::string line;
    std::string address;
    // Whether the provider's name servers are to answer the host's name with `address`, so that a
    // host set up for it may have them asked: not so for a name that stands for a whole account,
    // nor for a record whose traffic the provider takes in at addresses of its own.
    bool nameServersAnswerIt = true;
    std::optional<std::string> address6 = {};
    bool ipv4 = true; // whether `address` was confirmed: not for a host updated for IPv6 alone
};
// The service will not take the host as it is set up; `word` is kept in its "refused" key.
struct Refused {
    std::string line;
    std::string word;
    RefusedFor what = RefusedFor::Setup;
};
// Nothing is settled: the host is tried again by its protocol's rule, after `rule`'s wait or
// after the one the service asked for itself.
struct TryLater {
    std::string line;
    RetryRule rule = RetryRule::Answered;
    std::optional<std::chrono::seconds> askedWait;
};
// The exchange goes on with another request, whose ending is read in turn.
struct NextRequest {
    UpdateRequest request;
};
// The ending adds nothing to the outcome that an earlier ending of the same reply told.
struct AlreadyTold {};
} // namespace outcome

using UpdateOutcome =
    std::variant<outcome::Confirmed, outcome::Refused, outcome::TryLater, outcome::NextRequest, outcome::AlreadyTold>;

// How a host of one protocol is updated: the requests it sends, how it reads each ending, and how
// it is tried again. The exchange drives it and names none; the table in protocols/ maps the
// "protocol" key to one.
class UpdateProtocol {
public:
    virtual ~UpdateProtocol() = default;

    virtual TryRule Rule() const = 0;
    virtual NonPublicAddress WithoutPublicAddress(const HostSetup& setup) const = 0;
    // Why the host cannot be sent as it is set up; none when it can.
    virtual std::optional<outcome::Refused> CheckSetup(const std::string& host, const HostSetup& setup) const;
    // The service of the host's own "server" key, or else of the protocol's own provider; none:
    // the service of every host.
    virtual std::optional<ServiceAddress> ServiceOf(const HostSetup& setup) const;
    // The provider that a host of this protocol is sent to without a "server" key of its own
    // (scheme, host and port); empty: the service of every host.
    virtual std::string_view OwnServer() const { return {}; }
    // What the host's "ipv6" key does.
    virtual Ipv6Support Ipv6Of(const HostSetup&) const { return Ipv6Support::None; }
    // The exchange's first request. Notes on how the host is set up go to `debugList` (never a
    // value).
    virtual UpdateRequest FirstRequest(const RequestInputs& inputs, platform::IDebugList& debugList) = 0;
    virtual UpdateOutcome Read(const ReplyInputs& inputs) = 0;
};

// How every protocol reads an ending that brought no reply of its own to read: the service not
// found, not reached, its certificate refused, an HTTP error (a wait that a 429 or 503 asks for
// included), a redirect not followed, a time-out. A 401 reads as a failure followed by
// "Authorization Needed". Not for the Success ending, which each protocol reads itself.
// `status` says whether the line of an HTTP error names its status ("Failure: HTTP 503"), which
// the built-in protocol's line never did.
enum class StatusInLine { Left, Named };
UpdateOutcome ReadTransportEnding(const ReplyInputs& inputs, StatusInLine status = StatusInLine::Left);

// A confirmation of the IPv4 address, as a protocol read it, made to tell the IPv6 family too: the
// IPv6 address that the request carried is confirmed beside it and named in its line, and for a
// host updated for IPv6 alone it is the only address confirmed.
outcome::Confirmed WithIpv6(outcome::Confirmed confirmed, const ReplyInputs& inputs);

} // namespace quorvik
