#pragma once

#include <string>
#include <string_view>

namespace quorvik {

class SettingsFile;
namespace platform {
class ISecretCipher;
}

// The "password" key of a host's section, and any other secret of the host, kept in protected form.
class PasswordStore {
public:
    enum class State {
        Absent,     // no key: value is the caller's default
        Clear,      // stored without protection (an older file): value is the stored text
        Protected,  // stored protected and decrypted: value is the password
        Unreadable, // stored protected but cannot be decrypted here: value is empty, never the stored text
    };
    struct Result {
        State state = State::Absent;
        std::string value;
        bool Usable() const { return state != State::Unreadable; }
    };

    PasswordStore(SettingsFile& settings, platform::ISecretCipher& cipher);

    Result Read(std::string_view host, std::string_view defaultValue);
    // Another secret of the host under `key`, read as the password is.
    Result ReadKey(std::string_view host, std::string_view key, std::string_view defaultValue);
    // Throws SettingsError when the write fails, or when the password cannot be protected.
    void Write(std::string_view host, std::string_view password);
    // Another secret of the host under `key`, written as the password is.
    void WriteKey(std::string_view host, std::string_view key, std::string_view secret);
    // The text that Write stores for `secret`, for a caller that writes it together with other keys.
    // Throws SettingsError when the secret cannot be protected.
    std::string Protected(std::string_view secret);

private:
    SettingsFile& settings_;
    platform::ISecretCipher& cipher_;
};

} // namespace quorvik
