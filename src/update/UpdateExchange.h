#pragma once

#include "platform/UtcClock.h"
#include "platform/Widgets.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "update/CredentialNotes.h"
#include "update/DynDns2.h"
#include "update/HttpClient.h"
#include "update/ServiceAddress.h"
#include "update/UpdateRetries.h"
#include "update/UpdateServiceBase.h"
#include "update/UpdateState.h"

#include <functional>
#include <string>
#include <string_view>

namespace quorvik {

struct HostSetup;

// A debug line that tells how an update attempt ended.
std::string OutcomeLine(std::string_view outcome);

// Sends one host's update request and records how it ended. The window's SendUpdate and its five
// HTTP event handlers forward here; each handler writes its line and ends the in-flight state.
// A host speaks the built-in protocol unless its section says "protocol=dyndns2".
class UpdateExchange {
public:
    using HostListed = std::function<bool(const std::string& host)>;

    // `serviceBase` is the build's service address unless a test points it elsewhere; the waits
    // before a retry go by the system's steady clock, and a Retry-After date without a Date line
    // beside it by the system's clock, unless a test gives `steadyClock` and `utcClock`.
    UpdateExchange(SettingsFile& settings, PasswordStore& passwords, const platform::ITextField& currentAddress,
                   platform::IDebugList& debugList, UpdateState& state, HostListed isListed, THttpClient& http,
                   std::string serviceBase = UpdateServiceBase, const platform::ISteadyClock* steadyClock = nullptr,
                   const platform::IUtcClock* utcClock = nullptr);

    // The update service of every host that names none of its own: the "service" key of the
    // program's own section, or the build's when the key is absent or empty.
    ServiceAddress ConfiguredService();
    const UpdateRetries& Retries() const { return retries_; }

    // Starts the request for the host in UpdatingHost and returns; the outcome's handler runs later.
    void SendUpdate();

    void HTTPSuccess();
    void HTTPFailure();
    void HTTPAuthenticationNeeded();
    void HTTPConnectionFailed();
    void HTTPInvalidHost();

private:
    void EndWith(const std::string& outcome);
    void StorePointsTo(const std::string& host, const std::string& address);
    void SendDynDns2(const std::string& host, const std::string& base, const HostSetup& setup,
                     const PasswordStore::Result& password);
    void DynDns2Replied();
    void DynDns2Confirmed(const DynDns2Reply& reply);
    // Ends the exchange with `outcome`; a dyndns2 host then waits by `rule` before it is tried
    // again for the same address.
    void EndWith(const std::string& outcome, RetryRule rule);
    // A dyndns2 service that answered with an HTTP error: it may say how long to leave it alone.
    void WaitAfterHttpError(const std::string& host);
    void Confirmed(const std::string& host, const std::string& address);
    // Ends the exchange with `outcome` and holds the host back until it is set up anew.
    void Refused(const std::string& outcome, std::string_view word);

    SettingsFile& settings_;
    PasswordStore& passwords_;
    const platform::ITextField& currentAddress_;
    platform::IDebugList& debugList_;
    UpdateState& state_;
    HostListed isListed_;
    THttpClient& http_;
    std::string serviceBase_;
    platform::SystemSteadyClock systemSteadyClock_;
    platform::SystemUtcClock systemUtcClock_;
    const platform::IUtcClock& utcClock_;
    UpdateRetries retries_;
    CredentialNotes credentialNotes_;
    bool dyndns2_ = false; // of the exchange under way, or the last one
    std::string sent_;     // the address that a dyndns2 request carried ("": none)
};

} // namespace quorvik
