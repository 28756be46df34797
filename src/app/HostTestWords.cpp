/*
 * Turns the ending of a test update into one message for the user. HostTestWords picks a helper by
 * the ending's kind, and the helper narrows it by the field that matters there: the addresses,
 * refusedFor, the HTTP outcome or notSent. Where the exchange's own line tells more, it is quoted
 * in parentheses. Nothing is kept between calls.
 */
#include "app/HostTestWords.h"

#include "update/ConnectionFailure.h"

namespace quorvik {

namespace {

using Kind = ExchangeEnding::Kind;
using NotSent = ExchangeEnding::NotSent;

// Shared by a refusal for the password and by a bare 401 reply, so both give the same advice.
constexpr const char* kPasswordRefused =
    "The provider refused the password: use the update key from your account page, not the account password.";

std::string ConfirmedWords(const std::string& host, const ExchangeEnding& ending) {
    // The address counts only when ipv4 is set. With A there and B in address6 the text is "A and
    // B"; with B alone, no " and " goes before it.
    std::string addresses = ending.ipv4 ? ending.address : std::string();
    if (ending.address6) {
        addresses += (addresses.empty() ? "" : " and ") + *ending.address6;
    }
    if (addresses.empty()) {
        // The request went without an address that is not public: the provider took its source.
        return "The provider confirmed " + host + " at the address that the update came from.";
    }
    return "The provider confirmed " + addresses + " for " + host + ".";
}

std::string RefusedWords(const std::string& host, const ExchangeEnding& ending) {
    switch (ending.refusedFor) {
    case RefusedFor::Password:
        return kPasswordRefused;
    case RefusedFor::HostName:
        return "The provider refused the host name " + host + " (" + ending.line +
               "): check its spelling, and that it belongs to this account.";
    case RefusedFor::Server:
        return "The update could not be sent (" + ending.line + "): check the server name.";
    // Leaves the switch because Setup covers two cases, which only ending.http tells apart:
    // refused before sending, or by the provider.
    case RefusedFor::Setup:
        break;
    }
    if (!ending.http) {
        // Refused here, before anything went out.
        return "The update could not be sent (" + ending.line + "): mend that setting, then test again.";
    }
    return "The provider refused the update (" + ending.line + "): check the settings against your account.";
}

// The checks run from the narrowest cause to the widest, so their order matters. A reply with
// status 503, for example, passes the failed connection, the 401 and the missing reply, and gets
// the last message.
std::string TryLaterWords(const ExchangeEnding& ending) {
    using platform::HttpTransportResult;
    const HttpClientReply& reply = ending.reply;
    if (ending.http == HttpEnding::InvalidHost) {
        return "The provider's server was not found: check the server name and your connection.";
    }
    if (ending.http == HttpEnding::ConnectionFailed) {
        // Tested before the general connection message, which would otherwise hide the certificate
        // as the cause.
        if (reply.result == HttpTransportResult::CertificateRefused) {
            return "The provider's certificate was refused (" + ConnectionFailureWords(reply) +
                   "): check the server name; if it is right, the provider must mend its certificate.";
        }
        return "The provider could not be reached: check the server name and your connection.";
    }
    // The status is compared only when the result is Replied; without a reply it says nothing
    // about the password.
    if (ending.http && reply.result == HttpTransportResult::Replied && reply.status == 401) {
        // The service that asks for credentials and reads no reply code of its own.
        return kPasswordRefused;
    }
    if (ending.http && reply.result != HttpTransportResult::Replied) {
        return "The provider did not answer (" + ending.line + "): check your connection, then test again later.";
    }
    // Also serves an ending without an HTTP outcome, as the two checks above need one.
    return "The provider could not take the update now (" + ending.line + "): test again later.";
}

std::string NotSentWords(const ExchangeEnding& ending) {
    switch (ending.notSent) {
    case NotSent::NoPublicAddress:
        return "Nothing was sent: the provider must be given a public address, and this computer's is not one. "
               "Choose \"behind a router\" in Settings, or set checkip=, to find the public address.";
    case NotSent::NoIpv6Address:
        return "Nothing was sent: the host is set up for IPv6 alone, and no global IPv6 address is known. "
               "Connect over IPv6, or set checkip6= to find the address, or choose IPv4 too.";
    case NotSent::NoIpv6:
        return "Nothing was sent (" + ending.line +
               "): give the provider's IPv6 token, or choose an IPv6 setting that includes IPv4.";
    case NotSent::PasswordUnreadable:
        return "The stored password could not be read on this computer: type it again.";
    // Shares the words after the switch, which also keep a value without a case from running off
    // the end of the function.
    case NotSent::ServiceUnusable:
        break;
    }
    return "The update could not be sent (" + ending.line + "): check the server name.";
}

} // namespace

std::string HostTestWords(const std::string& host, const ExchangeEnding& ending) {
    switch (ending.kind) {
    case Kind::Confirmed:
        return ConfirmedWords(host, ending);
    case Kind::Refused:
        return RefusedWords(host, ending);
    case Kind::TryLater:
        return TryLaterWords(ending);
    case Kind::NotSent:
        break;
    }
    return NotSentWords(ending);
}

} // namespace quorvik
