#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvik::platform {

// Protection of small secrets under a key that belongs to the user. The purpose is bound into the
// protected text, so that text sealed for one use does not open for another. Seal and Open may have
// to wait for the key (a desktop keyring that answers late): they then run a nested event loop, in
// which timers and other events go on, so a caller must not hold state that an event may make stale.
class ISecretCipher {
public:
    virtual ~ISecretCipher() = default;
    // Called once, with a text for the user, when the key is kept where it cannot be trusted (so
    // that Seal and Open find no key); at once when that is known already. An empty function stops
    // the reports.
    virtual void OnKeyProblem(std::function<void(const std::string& reason)> report) = 0;
    // Single-line printable text; no value when no key can be had.
    virtual std::optional<std::string> Seal(std::string_view plain, std::string_view purpose) = 0;
    // No value when the text was not sealed under this user's key for this purpose, or was altered.
    virtual std::optional<std::string> Open(std::string_view sealed, std::string_view purpose) = 0;
};

} // namespace quorvik::platform
