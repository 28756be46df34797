#pragma once

#include "platform/SecretCipher.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace quorvik::test {

// A stand-in for the user's key: reversible, bound to its purpose, and recognisably not the
// password itself ("sealed[<purpose>]" and the text in hex), so that a test can tell protected
// text from clear text in the file. Each way in which the real cipher fails can be switched on.
class FakeCipher : public platform::ISecretCipher {
public:
    // What Seal makes of a text, for the files that a test writes itself.
    static std::string Sealed(std::string_view plain, std::string_view purpose) {
        std::string sealed = Prefix(purpose);
        for (unsigned char c : plain) {
            static const char* digits = "0123456789abcdef";
            sealed += digits[c >> 4];
            sealed += digits[c & 15];
        }
        return sealed;
    }

    void OnKeyProblem(std::function<void(const std::string&)> report) override {
        if (report && !keyProblem.empty()) {
            report(keyProblem);
        }
    }
    std::optional<std::string> Seal(std::string_view plain, std::string_view purpose) override {
        ++calls;
        if (sealFails) {
            return std::nullopt;
        }
        return Sealed(plain, purpose);
    }
    std::optional<std::string> Open(std::string_view sealed, std::string_view purpose) override {
        ++calls;
        // Where the real cipher may wait for the keyring in a nested event loop.
        if (whileOpening) {
            whileOpening();
        }
        if (throwOnOpen) {
            throw std::runtime_error("the keyring went away");
        }
        const std::string prefix = Prefix(purpose);
        if (lostKey || sealed.substr(0, prefix.size()) != prefix || (sealed.size() - prefix.size()) % 2) {
            return std::nullopt;
        }
        std::string plain;
        for (std::size_t i = prefix.size(); i < sealed.size(); i += 2) {
            plain += static_cast<char>(std::stoi(std::string(sealed.substr(i, 2)), nullptr, 16));
        }
        return plain;
    }

    bool sealFails = false;   // no key to seal with; what was sealed still opens
    bool lostKey = false;     // nothing sealed opens any more
    bool throwOnOpen = false; // an error on the way, as from a keyring that went away
    int calls = 0;            // of Seal and Open
    std::string keyProblem;   // reported at once when set
    std::function<void()> whileOpening;

private:
    static std::string Prefix(std::string_view purpose) { return "sealed[" + std::string(purpose) + "]"; }
};

} // namespace quorvik::test
