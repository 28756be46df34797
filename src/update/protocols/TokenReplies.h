#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvik {

// The first line of a reply that holds anything, as the Debug page may show it: blanks around it
// removed, the secret masked wherever it stands (raw or percent-encoded), every byte outside
// printable ASCII as "?", and cut after `maxLength` characters with "..." after them. A provider
// whose token travels in the URL could echo it in an error; no line may show it.
std::string ShownReplyLine(std::string_view body, std::string_view secret, std::size_t maxLength);

// A token-in-URL provider's secret for the one exchange under way, kept only so that its reply can
// be shown masked; wiped once the reply is read, and when the protocol goes.
class ExchangeSecret {
public:
    ExchangeSecret() = default;
    ExchangeSecret(const ExchangeSecret&) = delete;
    ExchangeSecret& operator=(const ExchangeSecret&) = delete;
    ~ExchangeSecret() { Wipe(); }

    void Keep(std::string_view secret);
    const std::string& Value() const { return value_; }
    void Wipe();

private:
    std::string value_;
};

} // namespace quorvik
