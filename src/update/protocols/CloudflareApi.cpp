#include "update/protocols/CloudflareApi.h"

#include "platform/AsciiText.h"
#include "update/UpdateUrl.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace quorvik {

namespace {

using Json = nlohmann::json;

// Long enough for the API's own messages; a longer one is cut before it reaches the Debug page.
constexpr std::size_t kMaxReasonLength = 100;

// The errors with which the API refuses the token itself, whatever the reply's status: an unknown
// or revoked token (1000, 9109), one without the permission asked for (9109, 10000), and a
// token that cannot be read as one (6003 "Invalid request headers", 9106, and 9103 of the older
// key scheme).
constexpr std::array<std::int64_t, 6> kAuthenticationErrors{1000, 6003, 9103, 9106, 9109, 10000};
// The errors of a request that names a zone or record by an id that does not exist: "No route for
// that URI", "Could not route to ..., perhaps your object identifier is invalid?", and "Record
// does not exist".
constexpr std::array<std::int64_t, 3> kGoneErrors{7000, 7003, 81044};

constexpr const char* kUnreadable = "Unreadable reply";

const Json* Member(const Json& object, const char* name) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> StringMember(const Json& object, const char* name) {
    const Json* value = Member(object, name);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

bool TrueMember(const Json& object, const char* name) {
    const Json* value = Member(object, name);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

// A whole number written as one and small enough to be a count or a code; a float, a huge number
// or text is none.
std::optional<std::int64_t> WholeNumber(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(INT64_MAX) ? std::optional<std::int64_t>(number) : std::nullopt;
    }
    if (value->is_number_integer()) {
        return value->get<std::int64_t>();
    }
    return std::nullopt;
}

std::string Shown(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        if (shown.size() == kMaxReasonLength) {
            break;
        }
        if (c >= ' ' && c <= '~') {
            shown += c;
        }
    }
    return shown;
}

std::string HttpStatus(int status) {
    return "HTTP " + std::to_string(status);
}

// What every reply of the API holds around its result.
struct Envelope {
    Json reply;
    bool success = false;            // "success": true, exactly
    std::vector<std::int64_t> codes; // of "errors", in order
    std::string firstError;          // the first error as the Debug page may show it

    const Json* Result() const { return Member(reply, "result"); }
};

std::optional<Envelope> ReadEnvelope(std::string_view body) {
    Envelope envelope;
    // No exceptions from the parser: a body that is no JSON comes back as a discarded value.
    envelope.reply = Json::parse(body.begin(), body.end(), nullptr, false);
    if (!envelope.reply.is_object()) {
        return std::nullopt;
    }
    envelope.success = TrueMember(envelope.reply, "success");
    const Json* errors = Member(envelope.reply, "errors");
    if (errors == nullptr || !errors->is_array()) {
        return envelope;
    }
    for (const Json& error : *errors) {
        const std::optional<std::int64_t> code = WholeNumber(Member(error, "code"));
        if (code) {
            envelope.codes.push_back(*code);
        }
        if (envelope.firstError.empty() && error.is_object()) {
            std::string text = code ? "Error " + std::to_string(*code) : "Error";
            if (const auto message = StringMember(error, "message"); message && !message->empty()) {
                text += ": " + *message;
            }
            envelope.firstError = Shown(text);
        }
    }
    return envelope;
}

template <std::size_t N>
bool HoldsAny(const std::vector<std::int64_t>& codes, const std::array<std::int64_t, N>& wanted) {
    return std::any_of(codes.begin(), codes.end(), [&](std::int64_t code) {
        return std::find(wanted.begin(), wanted.end(), code) != wanted.end();
    });
}

// How a reply stands before its result is read.
enum class Verdict { Read, Unauthorized, Gone, Refused, TryLater };

struct Judged {
    Verdict verdict = Verdict::TryLater;
    std::string reason;
    std::optional<Envelope> envelope;
};

Judged Judge(int status, std::string_view body) {
    Judged judged;
    judged.envelope = ReadEnvelope(body);
    const Envelope* envelope = judged.envelope ? &*judged.envelope : nullptr;
    const auto withReason = [&](Verdict verdict, std::string fallback) {
        judged.verdict = verdict;
        judged.reason = envelope != nullptr && !envelope->firstError.empty() ? envelope->firstError : fallback;
        return std::move(judged);
    };
    if (status == 401 || status == 403) {
        return withReason(Verdict::Unauthorized, HttpStatus(status));
    }
    if (status == 429 || status >= 500) {
        judged.verdict = Verdict::TryLater;
        judged.reason = HttpStatus(status);
        return judged;
    }
    const bool answered = status >= 200 && status < 300;
    // What neither a success nor a refusal says: 1xx, 3xx, no status at all, or a success that
    // cannot be read.
    const std::string unclear = answered || status == 0 ? kUnreadable : HttpStatus(status);
    if (envelope == nullptr) {
        judged.verdict = status >= 400 ? (status == 404 ? Verdict::Gone : Verdict::Refused) : Verdict::TryLater;
        judged.reason = status >= 400 ? HttpStatus(status) : unclear;
        return judged;
    }
    if (answered && envelope->success) {
        judged.verdict = Verdict::Read;
        return judged;
    }
    if (HoldsAny(envelope->codes, kAuthenticationErrors)) {
        return withReason(Verdict::Unauthorized, HttpStatus(status));
    }
    if (status == 404 || HoldsAny(envelope->codes, kGoneErrors)) {
        return withReason(Verdict::Gone, HttpStatus(status));
    }
    if (status >= 400 || !envelope->firstError.empty()) {
        return withReason(Verdict::Refused, HttpStatus(status));
    }
    judged.verdict = Verdict::TryLater;
    judged.reason = unclear;
    return judged;
}

CloudflareLookup LookupOf(Verdict verdict) {
    switch (verdict) {
    case Verdict::Unauthorized:
        return CloudflareLookup::Unauthorized;
    case Verdict::Gone:
        return CloudflareLookup::Gone;
    case Verdict::Refused:
        return CloudflareLookup::Refused;
    case Verdict::Read:
    case Verdict::TryLater:
        break;
    }
    return CloudflareLookup::TryLater;
}

CloudflareChange ChangeOf(Verdict verdict) {
    switch (verdict) {
    case Verdict::Read:
        return CloudflareChange::Confirmed;
    case Verdict::Unauthorized:
        return CloudflareChange::Unauthorized;
    case Verdict::Gone:
        return CloudflareChange::Gone;
    case Verdict::Refused:
        return CloudflareChange::Refused;
    case Verdict::TryLater:
        break;
    }
    return CloudflareChange::TryLater;
}

// DNS names compare without regard to letter case, and a final dot names the same name.
bool SameName(std::string_view a, std::string_view b) {
    const auto bare = [](std::string_view name) {
        return name.ends_with('.') ? name.substr(0, name.size() - 1) : name;
    };
    return ascii::EqualIgnoringCase(bare(a), bare(b));
}

const char* TypeName(CloudflareRecordType type) {
    return type == CloudflareRecordType::AAAA ? "AAAA" : "A";
}

std::string_view WithoutFinalSlash(std::string_view base) {
    return base.ends_with('/') ? base.substr(0, base.size() - 1) : base;
}

std::string ZonesPath(std::string_view base) {
    return std::string(WithoutFinalSlash(base)) + "/client/v4/zones";
}

HttpRequestForm ApiForm(std::string_view token) {
    HttpRequestForm form = HttpRequestForm::NamingQuorvik();
    if (CloudflareTokenProblem(token).empty()) {
        // Made in place, so that no copy of the token is left behind that the client cannot wipe.
        constexpr std::string_view kBearer = "Authorization: Bearer ";
        form.credentialLine.reserve(kBearer.size() + token.size());
        form.credentialLine.append(kBearer).append(token);
    }
    return form;
}

template <typename Answer, typename ReadIt> Answer Guarded(ReadIt read) {
    try {
        return read();
    } catch (const std::exception&) {
        // The reader checks each type before it takes a value; this is only the last line.
        Answer answer;
        answer.reason = kUnreadable;
        return answer;
    }
}

} // namespace

std::string CloudflareTokenProblem(std::string_view token) {
    if (token.empty()) {
        return "Empty";
    }
    const bool printable = std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c <= '~'; });
    return printable ? std::string() : "Holds a blank or a character that is not printable ASCII";
}

bool IsCloudflareId(std::string_view zone) {
    return zone.size() == 32 && std::all_of(zone.begin(), zone.end(), ascii::IsHexDigit);
}

CloudflareRequest CloudflareListZones(std::string_view base, std::string_view zone, std::string_view token) {
    return {ZonesPath(base) + "?name=" + PercentEncode(ascii::ToLower(zone)), ApiForm(token)};
}

CloudflareRequest CloudflareListRecords(std::string_view base, std::string_view zoneId, CloudflareRecordType type,
                                        std::string_view host, std::string_view token) {
    return {ZonesPath(base) + "/" + PercentEncode(zoneId) + "/dns_records?type=" + TypeName(type) +
                "&name=" + PercentEncode(ascii::ToLower(host)),
            ApiForm(token)};
}

CloudflareRequest CloudflarePatchContent(std::string_view base, std::string_view zoneId, std::string_view recordId,
                                         std::string_view address, std::string_view token) {
    CloudflareRequest request{ZonesPath(base) + "/" + PercentEncode(zoneId) + "/dns_records/" + PercentEncode(recordId),
                              ApiForm(token)};
    request.form.method = platform::HttpMethod::Patch;
    request.form.lines.push_back("Content-Type: application/json");
    // Bytes that are no UTF-8 become U+FFFD rather than an exception: an address never holds any.
    request.form.body = Json{{"content", std::string(address)}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    return request;
}

CloudflareZoneAnswer ReadCloudflareZones(int status, std::string_view body, std::string_view zone) {
    return Guarded<CloudflareZoneAnswer>([&] {
        Judged judged = Judge(status, body);
        CloudflareZoneAnswer answer;
        answer.reason = judged.reason;
        if (judged.verdict != Verdict::Read) {
            // A list asked by name names no id: a reply that says so came from another address.
            answer.lookup = judged.verdict == Verdict::Gone ? CloudflareLookup::Refused : LookupOf(judged.verdict);
            return answer;
        }
        const Json* result = judged.envelope->Result();
        if (result == nullptr || !result->is_array()) {
            answer.reason = kUnreadable;
            return answer;
        }
        std::vector<std::string> ids;
        for (const Json& entry : *result) {
            const auto name = StringMember(entry, "name");
            if (!name || !SameName(*name, zone)) {
                continue;
            }
            const auto id = StringMember(entry, "id");
            if (!id || id->empty()) {
                answer.reason = kUnreadable;
                return answer;
            }
            ids.push_back(*id);
        }
        answer.lookup = ids.empty()       ? CloudflareLookup::None
                        : ids.size() == 1 ? CloudflareLookup::Found
                                          : CloudflareLookup::Several;
        if (ids.size() == 1) {
            answer.id = ids.front();
        }
        return answer;
    });
}

CloudflareRecordAnswer ReadCloudflareRecords(int status, std::string_view body, CloudflareRecordType type,
                                             std::string_view host) {
    return Guarded<CloudflareRecordAnswer>([&] {
        Judged judged = Judge(status, body);
        CloudflareRecordAnswer answer;
        answer.reason = judged.reason;
        if (judged.verdict != Verdict::Read) {
            answer.lookup = LookupOf(judged.verdict);
            return answer;
        }
        const Json* result = judged.envelope->Result();
        if (result == nullptr || !result->is_array()) {
            answer.reason = kUnreadable;
            return answer;
        }
        std::size_t matches = 0;
        for (const Json& entry : *result) {
            const auto name = StringMember(entry, "name");
            const auto kind = StringMember(entry, "type");
            if (!name || !kind || !SameName(*name, host) || !ascii::EqualIgnoringCase(*kind, TypeName(type))) {
                continue;
            }
            const auto id = StringMember(entry, "id");
            const auto content = StringMember(entry, "content");
            if (!id || id->empty() || !content) {
                answer.reason = kUnreadable;
                return answer;
            }
            if (++matches == 1) {
                answer.id = *id;
                answer.content = *content;
                answer.proxied = TrueMember(entry, "proxied");
            }
        }
        // Where the whole page matched, the filter held, and the records on later pages match too.
        const Json* info = Member(judged.envelope->reply, "result_info");
        const std::optional<std::int64_t> total = WholeNumber(info != nullptr ? Member(*info, "total_count") : nullptr);
        const bool morePages = matches > 0 && matches == result->size() && total && *total > 0 &&
                               static_cast<std::uint64_t>(*total) > matches;
        answer.lookup = matches == 0                 ? CloudflareLookup::None
                        : matches == 1 && !morePages ? CloudflareLookup::Found
                                                     : CloudflareLookup::Several;
        if (answer.lookup != CloudflareLookup::Found) {
            answer.id.clear();
            answer.content.clear();
            answer.proxied = false;
        }
        return answer;
    });
}

CloudflareChangeAnswer ReadCloudflareChange(int status, std::string_view body) {
    return Guarded<CloudflareChangeAnswer>([&] {
        Judged judged = Judge(status, body);
        CloudflareChangeAnswer answer;
        answer.change = ChangeOf(judged.verdict);
        answer.reason = judged.reason;
        if (judged.verdict != Verdict::Read) {
            return answer;
        }
        const Json* result = judged.envelope->Result();
        const auto content = result != nullptr ? StringMember(*result, "content") : std::nullopt;
        if (!content) {
            answer.change = CloudflareChange::TryLater;
            answer.reason = kUnreadable;
            return answer;
        }
        answer.content = *content;
        answer.proxied = TrueMember(*result, "proxied");
        return answer;
    });
}

} // namespace quorvik
