#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvik::platform {

// Protection of small secrets under a key that belongs to the user. The purpose is bound into the
// protected text, so that text sealed for one use does not open for another.
class ISecretCipher {
public:
    virtual ~ISecretCipher() = default;
    // Single-line printable text; no value when no key can be had.
    virtual std::optional<std::string> Seal(std::string_view plain, std::string_view purpose) = 0;
    // No value when the text was not sealed under this user's key for this purpose, or was altered.
    virtual std::optional<std::string> Open(std::string_view sealed, std::string_view purpose) = 0;
};

} // namespace quorvik::platform
