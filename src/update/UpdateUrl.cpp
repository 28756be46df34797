#include "update/UpdateUrl.h"

namespace quorvik {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

std::string PercentEncode(std::string_view value) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

std::string BuildUpdateUrl(std::string_view serviceBase, std::string_view host, std::string_view password,
                           std::string_view address) {
    std::string url(serviceBase);
    url += "/cgi-bin/cgi_updateip.exe";
    url += "?username=" + PercentEncode(host);
    url += "&password=" + PercentEncode(password);
    url += "&IPAddress=" + PercentEncode(address);
    return url;
}

} // namespace quorvik
