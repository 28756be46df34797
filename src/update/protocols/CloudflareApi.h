#pragma once

#include "update/HttpClient.h"

#include <string>
#include <string_view>

namespace quorvik {

// The requests that Cloudflare's API takes to point a host's record at an address, and what its
// replies mean. Pure functions: nothing here sends, keeps or shows anything.

// The API's scheme and host, unless `server=` names another (a stand-in on the loopback).
inline constexpr std::string_view kCloudflareApiBase = "https://api.cloudflare.com";

enum class CloudflareRecordType { A, AAAA };

// One request: its address, and its form with the method, the header lines and the body. The
// token goes as the form's credential line, so that a redirect carries it only where credentials
// may go, and the client wipes it once it has served.
struct CloudflareRequest {
    std::string url;
    HttpRequestForm form;
};

// Why the token cannot stand in an Authorization line, for the Debug page; empty when it can. A
// token that cannot is not sent at all (the request goes without it, and the API refuses it).
std::string CloudflareTokenProblem(std::string_view token);

// Whether a zone is written as its id, 32 hexadecimal digits, which needs no look-up.
bool IsCloudflareId(std::string_view zone);

// `base` is a scheme, a host and a port (one final "/" is allowed). Names go lower case, and
// every value is percent-encoded.
//   GET   <base>/client/v4/zones?name=<zone>
//   GET   <base>/client/v4/zones/<zone id>/dns_records?type=<A|AAAA>&name=<host>
//   PATCH <base>/client/v4/zones/<zone id>/dns_records/<record id>   {"content":"<address>"}
// The PATCH names the content alone, so that the record keeps its proxying, TTL and comment.
CloudflareRequest CloudflareListZones(std::string_view base, std::string_view zone, std::string_view token);
CloudflareRequest CloudflareListRecords(std::string_view base, std::string_view zoneId, CloudflareRecordType type,
                                        std::string_view host, std::string_view token);
CloudflareRequest CloudflarePatchContent(std::string_view base, std::string_view zoneId, std::string_view recordId,
                                         std::string_view address, std::string_view token);

// What a look-up found.
enum class CloudflareLookup {
    Found,        // exactly one zone, or one record of that type, of the name asked for
    None,         // none: for zones, also what a token without the Zone:Read permission is shown
    Several,      // more than one
    Gone,         // the zone that a record list names by its id does not exist (any more)
    Unauthorized, // the token was refused, or may not do this (401, 403, an authentication error)
    Refused,      // the API refused the request for another reason
    TryLater,     // rate-limited (429), failing (5xx), or a reply that cannot be read
};

// What a change came to.
enum class CloudflareChange {
    Confirmed,    // the record now holds `content`, as the reply names it
    Gone,         // the record (or its zone) does not exist (any more): look it up again
    Unauthorized, // as for a look-up
    Refused,      // the API refused the change (an address it does not take, for one)
    TryLater,     // as for a look-up
};

// `reason` says, for the Debug page, why an answer is neither Found nor Confirmed: "HTTP 503",
// "Unreadable reply", or the API's first error ("Error 9109: Invalid access token", printable
// ASCII, shortened). The API's text is shown as it came: mask the secret in it before showing it.
struct CloudflareZoneAnswer {
    CloudflareLookup lookup = CloudflareLookup::TryLater;
    std::string id;
    std::string reason;
};

struct CloudflareRecordAnswer {
    CloudflareLookup lookup = CloudflareLookup::TryLater;
    std::string id;
    std::string content;  // the address that the record holds now
    bool proxied = false; // then the host's own name resolves to Cloudflare's addresses, not this one
    std::string reason;
};

struct CloudflareChangeAnswer {
    CloudflareChange change = CloudflareChange::TryLater;
    std::string content;
    bool proxied = false; // as in CloudflareRecordAnswer: the record as the change left it
    std::string reason;
};

// Each reader takes the reply's status and body, and what was asked for: only entries of that
// name (and type) count, whatever else a list holds. They never throw, whatever the body.
CloudflareZoneAnswer ReadCloudflareZones(int status, std::string_view body, std::string_view zone);
CloudflareRecordAnswer ReadCloudflareRecords(int status, std::string_view body, CloudflareRecordType type,
                                             std::string_view host);
CloudflareChangeAnswer ReadCloudflareChange(int status, std::string_view body);

} // namespace quorvik
