#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvik::crypto {

// The user's 256-bit key in guarded memory that is wiped when it goes.
class CryptoSecretKey {
public:
    static constexpr std::size_t kSize = 32;

    static CryptoSecretKey Random();
    // No value unless the text is the key's own encoding.
    static std::optional<CryptoSecretKey> FromText(std::string_view text);

    CryptoSecretKey(CryptoSecretKey&& other) noexcept;
    CryptoSecretKey& operator=(CryptoSecretKey&& other) noexcept;
    CryptoSecretKey(const CryptoSecretKey&) = delete;
    CryptoSecretKey& operator=(const CryptoSecretKey&) = delete;
    ~CryptoSecretKey();

    const unsigned char* Bytes() const { return bytes_; }
    // URL-safe base64 without padding; the caller wipes it when done (WipeText).
    std::string ToText() const;

private:
    CryptoSecretKey();
    unsigned char* bytes_;
};

void WipeText(std::string& text);
// libsodium must be set up before any other call; safe to call often.
void InitializeSodium();

} // namespace quorvik::crypto
