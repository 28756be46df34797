// Whatever the host name, password and address hold, the service decodes the built query into
// exactly those three values, under their own keys, in their order; and the URL is one a request
// line can carry.

#include "Check.h"
#include "http/HttpUrl.h"
#include "update/protocols/BuiltInProtocol.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// What a service reading application/x-www-form-urlencoded does with one value.
std::optional<std::string> FormDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%') {
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::vector<std::pair<std::string, std::string>> DecodeQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (true) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        const auto equals = piece.find('=');
        FUZZ_CHECK(equals != std::string_view::npos);
        const auto name = FormDecode(piece.substr(0, equals));
        const auto value = FormDecode(piece.substr(equals + 1));
        FUZZ_CHECK(name && value);
        pairs.emplace_back(*name, *value);
        if (amp == std::string_view::npos) {
            return pairs;
        }
        query.remove_prefix(amp + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string host = input.ConsumeRandomLengthString(64);
    const std::string password = input.ConsumeRandomLengthString(64);
    const std::string address = input.ConsumeRemainingBytesAsString();

    const std::string url = quorvik::BuildUpdateUrl("http://update.fuzz.test:8080", host, password, address);
    const auto parsed = quorvik::ParseHttpUrl(url);
    FUZZ_CHECK(parsed.has_value());
    FUZZ_CHECK(parsed->host == "update.fuzz.test" && parsed->port == "8080");

    const std::string path = "/cgi-bin/cgi_updateip.exe?";
    FUZZ_CHECK(parsed->pathAndQuery.starts_with(path));
    const auto pairs = DecodeQuery(std::string_view(parsed->pathAndQuery).substr(path.size()));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"username", host}, {"password", password}, {"IPAddress", address}};
    FUZZ_CHECK(pairs == expected);
    return 0;
}
