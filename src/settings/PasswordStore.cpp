#include "settings/PasswordStore.h"

#include "platform/SecretCipher.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace quorvik {

namespace {

// Tells a protected value from a password stored in the clear by an older version.
constexpr std::string_view kProtectedPrefix = "qvk1:";
// Read must open with the purpose that Write sealed with, so both take it from here.
constexpr std::string_view kPurpose = "quorvik-password-v1";

} // namespace

PasswordStore::PasswordStore(SettingsFile& settings, platform::ISecretCipher& cipher)
    : settings_(settings), cipher_(cipher) {}

PasswordStore::Result PasswordStore::Read(std::string_view host, std::string_view defaultValue) {
    return ReadKey(host, keys::kPassword, defaultValue);
}

PasswordStore::Result PasswordStore::ReadKey(std::string_view host, std::string_view key,
                                             std::string_view defaultValue) {
    std::optional<std::string> stored = settings_.ReadValue(host, key);
    if (!stored) {
        return {State::Absent, std::string(defaultValue)};
    }
    if (!stored->starts_with(kProtectedPrefix)) {
        return {State::Clear, std::move(*stored)};
    }
    std::optional<std::string> plain =
        cipher_.Open(std::string_view(*stored).substr(kProtectedPrefix.size()), kPurpose);
    if (!plain) {
        return {State::Unreadable, {}};
    }
    return {State::Protected, std::move(*plain)};
}

void PasswordStore::Write(std::string_view host, std::string_view password) {
    WriteKey(host, keys::kPassword, password);
}

void PasswordStore::WriteKey(std::string_view host, std::string_view key, std::string_view secret) {
    settings_.WriteString(host, key, Protected(secret));
}

std::string PasswordStore::Protected(std::string_view secret) {
    std::optional<std::string> sealed = cipher_.Seal(secret, kPurpose);
    if (!sealed) {
        throw SettingsError("The password could not be protected: no key for this user");
    }
    return std::string(kProtectedPrefix) + *sealed;
}

} // namespace quorvik
