#pragma once

#include <string>
#include <string_view>

namespace quorvik {

// What the placeholders of a custom update URL stand for.
struct CustomUrlValues {
    std::string_view host;          // %h
    std::string_view login;         // %u
    std::string_view secret;        // %p
    std::string_view address;       // %i; empty when the provider is to take the request's source address
    std::string_view address6 = {}; // %6: the IPv6 address; empty when there is none
};

// A custom update URL with its placeholders filled in, or why its template cannot be used.
// `url` holds the secret: wipe it once sent, and show it only through MaskSecretInUrl.
struct CustomUrl {
    std::string url;
    std::string problem; // empty when `url` is usable

    bool Usable() const { return problem.empty(); }
};

// The template is the whole URL, "https://" when it names no scheme. Each value goes in
// percent-encoded, so that it can neither add query keys nor end the path; "%%" sends a percent
// sign itself (as "%25"), and "%" before two hex digits is a character the user encoded already
// and stays as written. Any other "%" is refused rather than guessed at: a typo such as "%P" sent
// as it stands would reach the provider as a wrong value without a word. A placeholder in the
// scheme or the host is refused too, so that no value can choose where the request (and the
// secret in it) goes.
// Whether a template is usable depends on the template alone, never on the values.
std::string CustomUrlProblem(std::string_view urlTemplate);
CustomUrl ExpandCustomUrl(std::string_view urlTemplate, const CustomUrlValues& values);
// Whether the template sends the address (has a %i); a usable template without one never does.
bool CustomUrlCarriesAddress(std::string_view urlTemplate);
// Whether the template sends an IPv6 address (has a %6).
bool CustomUrlCarriesAddress6(std::string_view urlTemplate);

// What a custom provider's reply means, read from its status and body.
enum class CustomReplyOutcome {
    Confirmed,          // a 2xx whose body holds the success text, or any 2xx without one
    InvalidPassword,    // 401 or 403: the provider refused the credentials
    SuccessTextMissing, // a 2xx whose body lacks the success text
    HttpError,          // any other status: the provider's trouble, for a later try
};

// `successText` is matched byte for byte, case included, anywhere in the body; empty: none is asked for.
CustomReplyOutcome ReadCustomReply(int status, std::string_view body, std::string_view successText);

} // namespace quorvik
