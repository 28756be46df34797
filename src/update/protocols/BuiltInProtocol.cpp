#include "update/protocols/BuiltInProtocol.h"

#include "update/UpdateUrl.h"

namespace quorvik {

std::string BuildUpdateUrl(std::string_view serviceBase, std::string_view host, std::string_view password,
                           std::string_view address) {
    std::string url(serviceBase);
    url += "/cgi-bin/cgi_updateip.exe";
    url += "?username=" + PercentEncode(host);
    url += "&password=" + PercentEncode(password);
    url += "&IPAddress=" + PercentEncode(address);
    return url;
}

std::string ExtractReplyCode(std::string_view body) {
    constexpr std::size_t kCodeLength = 4;
    std::string code;
    bool insideMarkup = false;
    for (const char c : body) {
        if (code.size() == kCodeLength) {
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (c == '<') {
            insideMarkup = true;
        } else if (c == '>') {
            insideMarkup = false;
        } else if (!insideMarkup && byte >= 33 && byte <= 126) {
            code += c;
        }
    }
    return code;
}

UpdateRequest BuiltInProtocol::FirstRequest(const RequestInputs& inputs, platform::IDebugList&) {
    // The address shown as the request goes out, as this service has always been sent.
    return UpdateRequest{BuildUpdateUrl(inputs.serviceBase, inputs.host, inputs.password.value, inputs.currentAddress),
                         {}};
}

UpdateOutcome BuiltInProtocol::Read(const ReplyInputs& inputs) {
    if (inputs.ending != HttpEnding::Success) {
        return ReadTransportEnding(inputs);
    }
    // The address that the reply confirms is the current one now, which a tick may have changed
    // while the request was under way.
    const std::string address(inputs.currentAddress);
    std::string code = ExtractReplyCode(inputs.reply.body);
    if (code.starts_with("1002")) {
        return outcome::Refused{"Invalid Password", std::move(code), RefusedFor::Password};
    }
    if (code.starts_with("1014")) {
        return outcome::Refused{"Invalid Hostname", std::move(code), RefusedFor::HostName};
    }
    if (code.starts_with("1015")) {
        // The built-in service's name servers are not asked: it has no such check.
        return outcome::Confirmed{"Host points to: " + address, address, false};
    }
    // A reply that begins with "Host" confirms the address too, and is shown as it came.
    if (code.starts_with("Host")) {
        return outcome::Confirmed{std::move(code), address, false};
    }
    return outcome::TryLater{std::move(code), RetryRule::Answered, std::nullopt};
}

} // namespace quorvik
