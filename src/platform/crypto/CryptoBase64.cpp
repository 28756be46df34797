#include "platform/crypto/CryptoBase64.h"

#include <sodium.h>

namespace quorvik::crypto {

namespace {
constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
}

std::string EncodeBase64(std::span<const unsigned char> bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kVariant);
    text.resize(text.find('\0'));
    return text;
}

std::optional<std::size_t> DecodeBase64Into(std::string_view text, std::span<unsigned char> out) {
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end, kVariant) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    return length;
}

std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text) {
    std::vector<unsigned char> bytes(text.size() * 3 / 4 + 1);
    const std::optional<std::size_t> length = DecodeBase64Into(text, bytes);
    if (!length) {
        return std::nullopt;
    }
    bytes.resize(*length);
    return bytes;
}

} // namespace quorvik::crypto
