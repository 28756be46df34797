#include "update/DynDns2.h"

#include "address/IpAddress.h"
#include "platform/AsciiText.h"
#include "platform/SecretText.h"
#include "update/UpdateUrl.h"

#include <array>
#include <cstdint>

namespace quorvik {

namespace {

// Enough for every documented word; a longer one is cut before it reaches the Debug page.
constexpr std::size_t kMaxWordLength = 32;
// Longer than the text of any address (45, IPv6 with an IPv4 tail), so that what is kept of a
// longer word never reads as one.
constexpr std::size_t kMaxNamedLength = 46;

constexpr std::array kRefusingWords{"badauth", "nohost", "notfqdn", "!donator", "numhost", "abuse", "badagent"};

std::string EncodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += left > 2 ? kAlphabet[group & 0x3F] : '=';
    }
    return text;
}

std::string_view FirstWord(std::string_view body) {
    const std::size_t start = body.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        return {};
    }
    body.remove_prefix(start);
    return body.substr(0, body.find_first_of(" \t\r\n"));
}

// The word after `word` (a view into `body`) on the same line; an address on the next line belongs
// to another host's answer.
std::string_view NextWordOnLine(std::string_view body, std::string_view word) {
    std::string_view rest = body.substr(static_cast<std::size_t>(word.data() - body.data()) + word.size());
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos || rest[start] == '\r' || rest[start] == '\n') {
        return {};
    }
    rest.remove_prefix(start);
    return rest.substr(0, rest.find_first_of(" \t\r\n"));
}

std::string Shown(std::string_view word, std::size_t length = kMaxWordLength) {
    std::string shown;
    for (const char c : word.substr(0, length)) {
        shown += (c > 0x20 && c < 0x7F) ? c : '?';
    }
    return shown;
}

DynDns2Outcome OutcomeOf(std::string_view word) {
    if (ascii::EqualIgnoringCase(word, "good") || ascii::EqualIgnoringCase(word, "nochg")) {
        return DynDns2Outcome::Confirmed;
    }
    if (ascii::EqualIgnoringCase(word, "badauth")) {
        return DynDns2Outcome::BadPassword;
    }
    if (ascii::EqualIgnoringCase(word, "nohost") || ascii::EqualIgnoringCase(word, "notfqdn")) {
        return DynDns2Outcome::BadHostName;
    }
    for (const char* refusing : kRefusingWords) {
        if (ascii::EqualIgnoringCase(word, refusing)) {
            return DynDns2Outcome::Refused;
        }
    }
    return DynDns2Outcome::TryLater;
}

} // namespace

std::string BasicCredentials(std::string_view login, std::string_view password) {
    std::string pair;
    pair.reserve(login.size() + 1 + password.size());
    pair.append(login).append(":").append(password);
    std::string credentials = "Basic " + EncodeBase64(pair);
    WipeSecret(pair);
    return credentials;
}

std::string LoginProblem(std::string_view login) {
    return login.find(':') == std::string_view::npos ? std::string() : std::string("Has a colon");
}

std::string BuildDynDns2Url(std::string_view serviceBase, std::string_view host, std::string_view address) {
    std::string url(serviceBase);
    url += "/nic/update?hostname=" + PercentEncode(host);
    if (!address.empty()) {
        url += "&myip=" + PercentEncode(address);
    }
    return url;
}

DynDns2Reply ReadDynDns2Reply(std::string_view body) {
    const std::string_view word = FirstWord(body);
    const std::string_view named = word.empty() ? std::string_view() : NextWordOnLine(body, word);
    return DynDns2Reply{OutcomeOf(word), Shown(word), std::string(named.substr(0, kMaxNamedLength))};
}

std::string DynDns2Reply::Said() const {
    return named.empty() ? word : word + " " + Shown(named, kMaxNamedLength);
}

std::optional<std::string> AddressConfirmed(const DynDns2Reply& reply, std::string_view sent) {
    if (reply.named.empty()) {
        return std::string(sent);
    }
    const std::optional<IpAddress> named = IpAddress::Parse(reply.named);
    if (!named) {
        return std::nullopt;
    }
    if (sent.empty()) {
        return named->Text();
    }
    const std::optional<IpAddress> asked = IpAddress::Parse(sent);
    if (!asked || *asked != *named) {
        return std::nullopt;
    }
    return std::string(sent);
}

} // namespace quorvik
