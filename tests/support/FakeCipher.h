#pragma once

#include "platform/SecretCipher.h"

#include <functional>
#include <string>

namespace quorvik::test {

// A stand-in for the user's key: reversible, bound to its purpose, and recognisably not the
// password itself, so that a test can tell protected text from clear text in the file.
class FakeCipher : public platform::ISecretCipher {
public:
    void OnKeyProblem(std::function<void(const std::string&)> report) override {
        if (report && !keyProblem.empty()) {
            report(keyProblem);
        }
    }
    std::optional<std::string> Seal(std::string_view plain, std::string_view purpose) override {
        if (!available) {
            return std::nullopt;
        }
        std::string sealed = "sealed[" + std::string(purpose) + "]";
        for (unsigned char c : plain) {
            static const char* digits = "0123456789abcdef";
            sealed += digits[c >> 4];
            sealed += digits[c & 15];
        }
        return sealed;
    }
    std::optional<std::string> Open(std::string_view sealed, std::string_view purpose) override {
        // Where the real cipher may wait for the keyring in a nested event loop.
        if (whileOpening) {
            whileOpening();
        }
        const std::string prefix = "sealed[" + std::string(purpose) + "]";
        if (!available || sealed.substr(0, prefix.size()) != prefix || (sealed.size() - prefix.size()) % 2) {
            return std::nullopt;
        }
        std::string plain;
        for (std::size_t i = prefix.size(); i < sealed.size(); i += 2) {
            plain += static_cast<char>(std::stoi(std::string(sealed.substr(i, 2)), nullptr, 16));
        }
        return plain;
    }
    bool available = true;
    std::string keyProblem; // reported at once when set
    std::function<void()> whileOpening;
};

} // namespace quorvik::test
