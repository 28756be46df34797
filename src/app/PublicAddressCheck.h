#pragma once

#include "address/NoAddress.h"
#include "platform/HttpTransport.h"
#include "platform/SteadyClock.h"
#include "platform/Widgets.h"
#include "update/HttpClient.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// Asks a check-IP service for the public address of the router in front of the machine: at the
// first tick, then every `checkevery` seconds, and at once after a local address changed. Between
// asks the last answer stands. It shares the HTTP transport with the update requests, so it asks
// only while no update is under way, and no update starts while it asks. One check asks for the
// IPv4 address, another, of its own service, for the IPv6 one.
class PublicAddressCheck {
public:
    enum class Family { Ipv4, Ipv6 };

    PublicAddressCheck(platform::IHttpTransport& transport, const platform::ISteadyClock& clock,
                       platform::IDebugList& debugList, HttpClientTimeouts timeouts, Family family = Family::Ipv4);

    // At every tick, with the settings as they are now; asks when an ask is due and `mayAsk`.
    void Tick(const std::string& url, int everySeconds, bool mayAsk);
    void AskSoon();
    // Gives the connection to an update that cannot wait; the ask is made again at the next tick.
    void Cancel();
    bool Busy() const { return http_.Busy(); }
    // The last public address the service gave, or kNoAddress while none is known: until the
    // service answers, nothing is sent, rather than the address of the local network. An IPv6
    // check gives the empty text while it knows none.
    const std::string& Address() const { return address_; }
    // Why the last ask gave no address; empty after one that did. An IPv4 check says it on the
    // Debug page once; an IPv6 one only keeps it, as long as no IPv6 address is sent anywhere.
    const std::string& Problem() const { return problem_; }

private:
    void Answered(std::string_view body);
    void Failed(const std::string& reason);

    THttpClient http_;
    const platform::ISteadyClock& clock_;
    platform::IDebugList& debugList_;
    std::string url_;
    std::optional<std::chrono::milliseconds> nextAsk_; // none: at the next tick
    Family family_;
    std::string address_;
    std::string problem_;
    bool failureSaid_ = false;
};

} // namespace quorvik
