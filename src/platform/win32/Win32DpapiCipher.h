#pragma once

#include "platform/SecretCipher.h"

namespace quorvik::win32 {

// Secrets protected with the Windows user's own data protection (DPAPI): only the same user, on
// the same machine or with the same roaming profile, can open them. The purpose goes in as the
// extra entropy, so that text sealed for one use does not open for another. The sealed text is
// "dpapi1:" and the protected bytes in hexadecimal digits: one line with no character that the
// settings file treats specially.
class Win32DpapiCipher : public platform::ISecretCipher {
public:
    // The key is the system's, kept in the user's profile under the user's logon: there is no key
    // of Quorvik's own that could lie where it cannot be trusted, so there is never a report.
    void OnKeyProblem(std::function<void(const std::string& reason)>) override {}
    std::optional<std::string> Seal(std::string_view plain, std::string_view purpose) override;
    std::optional<std::string> Open(std::string_view sealed, std::string_view purpose) override;
};

} // namespace quorvik::win32
