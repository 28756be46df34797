#pragma once

#include "platform/UtcClock.h"
#include "platform/Widgets.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "update/HttpClient.h"
#include "update/Ipv6Use.h"
#include "update/OncePerHost.h"
#include "update/ServiceAddress.h"
#include "update/UpdateProtocol.h"
#include "update/UpdateRetries.h"
#include "update/UpdateServiceBase.h"
#include "update/UpdateState.h"
#include "update/protocols/ProtocolTable.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// A debug line that tells how an update attempt ended.
std::string OutcomeLine(std::string_view outcome);

// How one exchange ended, for a caller that tells the user of it in words of its own rather than
// reading the Debug page's line, whose words may change.
struct ExchangeEnding {
    enum class Kind {
        Confirmed, // the provider took the address: `address`, and `address6` where one was sent
        Refused,   // the provider will not take the host as it is set up: `refusedFor`
        TryLater,  // nothing was settled: `http` says how the request ended, `reply` what came
        NotSent,   // nothing went out: `notSent` says why
    };
    enum class NotSent {
        NoIpv6,             // asked for IPv6 alone, which its protocol cannot send as set up
        NoIpv6Address,      // asked for IPv6 alone, and no global IPv6 address is known
        NoPublicAddress,    // its provider must be given a public address, and none is known
        ServiceUnusable,    // the update service cannot be used as written
        PasswordUnreadable, // the stored secret cannot be decrypted here
    };
    Kind kind = Kind::NotSent;
    std::string host; // whose exchange it was
    std::string line; // the Debug page's words, never a secret
    std::string address;
    std::optional<std::string> address6;
    bool ipv4 = true;
    RefusedFor refusedFor = RefusedFor::Setup;
    NotSent notSent = NotSent::ServiceUnusable;
    std::optional<HttpEnding> http; // none where the outcome came before any reply
    HttpClientReply reply;
};

// Sends one host's update request and records how it ended. The update cycle calls SendUpdate, and
// the client's five events reach the handlers of the same names (RouteClientEvents), each with the
// reply it tells of; each handler writes its line and ends the in-flight state.
// What goes out and what a reply means is the host's protocol's, as its "protocol" key names it;
// what an outcome does to the settings and to the host's next try is decided here, by the
// protocol's rule.
class UpdateExchange {
public:
    using HostListed = std::function<bool(const std::string& host)>;
    using Confirmation = std::function<void(const std::string& host, const std::string& address)>;

    // `currentAddress` is the update cycle's current address, read when a request starts and again
    // when its reply arrives. `serviceBase` is the build's service address unless a test points it
    // elsewhere; the waits before a retry go by the system's steady clock, and a Retry-After date
    // without a Date line beside it by the system's clock, unless a test gives `steadyClock` and
    // `utcClock`; the hosts speak the build's protocols unless a test gives its own.
    UpdateExchange(SettingsFile& settings, PasswordStore& passwords, const std::string& currentAddress,
                   platform::IDebugList& debugList, UpdateState& state, HostListed isListed, THttpClient& http,
                   std::string serviceBase = UpdateServiceBase, const platform::ISteadyClock* steadyClock = nullptr,
                   const platform::IUtcClock* utcClock = nullptr, ProtocolTable protocols = ProtocolTable());

    // The update service of every host that names none of its own: the "service" key of the
    // program's own section, or the build's when the key is absent or empty.
    ServiceAddress ConfiguredService();
    // Whether that service is the placeholder that a build names when it is given no service of
    // its own, which nobody answers: the build's is the placeholder, and "service" names no usable one.
    bool ServiceIsPlaceholder();
    // Whether the host's "protocol" names a provider's protocol, not the built-in one.
    bool HasProvider(const std::string& host);
    // The update cycle's current IPv6 address, read as `currentAddress` is; none (empty) until given.
    void FollowAddress6(const std::string& currentAddress6) { currentAddress6_ = &currentAddress6; }
    // The families that the host is updated for, by its "ipv6" key and what its protocol can send.
    // A value that cannot be used is said once for each host and value, where `tell` asks for it.
    HostFamilies FamiliesOf(const std::string& host, bool tell = true);
    const UpdateRetries& Retries() const { return retries_; }
    // How the host is tried again, by the protocol that its section names.
    TryRule TryRuleOf(const std::string& host);
    // Whether the host goes to a service of its own rather than to ConfiguredService().
    bool HasOwnService(const std::string& host);
    // Whether the host waits for a public address before it is sent: `address` is not public, and
    // its protocol can neither send it nor go without it. Says why once for each host and address.
    bool WaitsForPublicAddress(const std::string& host, const std::string& address);
    // When the host's "refresh" sends its unchanged address again, on the UTC clock: that many days
    // after its "lastconfirmed", or at once without one. None when it has no usable "refresh" (said
    // once for each host and value), is of a protocol that takes none, is held, or waits to be
    // tried again after a failure.
    std::optional<std::chrono::seconds> RefreshDueAt(const std::string& host);

    // Starts the request for the host in UpdatingHost and returns; the outcome's handler runs later.
    void SendUpdate();

    void HTTPSuccess(const HttpClientReply& reply);
    void HTTPFailure(const HttpClientReply& reply);
    void HTTPAuthenticationNeeded(const HttpClientReply& reply);
    void HTTPConnectionFailed(const HttpClientReply& reply);
    void HTTPInvalidHost(const HttpClientReply& reply);

    // Told of every ending of an exchange once its line is written and its state has ended.
    std::function<void(const ExchangeEnding& ending)> OnEnded;

    // Told of each address confirmed for a listed host whose name servers are to be asked for it:
    // one set up with "verify=1", whose protocol's confirmation says they answer it.
    Confirmation OnPublishable;

private:
    bool UntilSettled() const { return protocol_->Rule() == TryRule::UntilSettled; }
    void Send(UpdateRequest request);
    void Ended(HttpEnding ending, const HttpClientReply& reply);
    void Apply(UpdateOutcome outcome);
    void Apply(outcome::Confirmed confirmed);
    void Apply(outcome::Refused refused);
    void Apply(outcome::TryLater tryLater);
    void Apply(outcome::NextRequest next);
    void Apply(outcome::AlreadyTold);
    void EndWith(const std::string& outcome, ExchangeEnding ending);
    void EndUnsent(const std::string& outcome, ExchangeEnding::NotSent why);
    // The ending of an outcome read from the reply that `Ended` is handling.
    ExchangeEnding FromReply(ExchangeEnding::Kind kind) const;
    // A host whose protocol tries it until settled: the wait that now starts before it is tried
    // again for the same address.
    void WaitToTryAgain(const std::string& host, const outcome::TryLater& tryLater);
    // Ends the exchange with `outcome` and holds the host back until it is set up anew.
    void Refused(const std::string& outcome, std::string_view word, ExchangeEnding ending);
    void Confirmed(const std::string& host, const outcome::Confirmed& confirmed);
    void StorePointsTo(const std::string& host, const std::string& address);
    void Store(const std::string& host, std::string_view key, const std::string& address);
    HostFamilies FamiliesFor(const std::string& host, const HostSetup& setup, bool tell = true);
    // Names on the Debug page the IPv6 address that the request carries, or why it carries none.
    void TellIpv6Sent();

    SettingsFile& settings_;
    PasswordStore& passwords_;
    const std::string& currentAddress_;
    platform::IDebugList& debugList_;
    UpdateState& state_;
    HostListed isListed_;
    THttpClient& http_;
    std::string serviceBase_;
    platform::SystemSteadyClock systemSteadyClock_;
    platform::SystemUtcClock systemUtcClock_;
    const platform::IUtcClock& utcClock_;
    UpdateRetries retries_;
    ProtocolTable protocols_;
    UpdateProtocol* protocol_; // of the exchange under way, or the last one
    std::string triedFor_;     // the current address that the exchange under way is for
    std::string address_;      // the address that its requests carry ("": none)
    std::string triedFor6_;    // the current IPv6 address that it is for ("": none, or not asked)
    std::string address6_;     // the IPv6 address that its requests carry ("": none)
    HostFamilies families_;    // the families that it updates
    std::string retryKey_;     // what its retry wait is for: the addresses it was tried for
    const std::string noAddress6_;
    const std::string* currentAddress6_ = &noAddress6_;
    OncePerHost leftOutNoted_;
    std::map<std::string, std::string, std::less<>> waitSaid_;    // the address, by host in lower case
    std::map<std::string, std::string, std::less<>> refreshSaid_; // the "refresh" value, likewise
    bool verify_ = false; // the host of the exchange under way is set up to have it checked
    // The ending being read, while Ended handles it.
    std::optional<HttpEnding> reading_;
    const HttpClientReply* readingReply_ = nullptr;
    std::map<std::string, std::string, std::less<>> ipv6Said_; // the "ipv6" value, likewise
};

// Hands the client's five outcome events to the exchange's handlers of the same names; with no
// exchange, takes them back, so that no reply can reach an exchange that is gone.
void RouteClientEvents(THttpClient& http, UpdateExchange* exchange);
// The same for whichever exchange `recipient` names at each event: the one whose request the client
// carries, when more than one share it. An event for none is dropped.
void RouteClientEvents(THttpClient& http, std::function<UpdateExchange*()> recipient);

} // namespace quorvik
