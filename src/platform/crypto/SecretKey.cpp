#include "platform/crypto/SecretKey.h"

#include <sodium.h>
#include <stdexcept>
#include <utility>

namespace quorvik::crypto {

namespace {
constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
}

void InitializeSodium() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

SecretKey::SecretKey() {
    InitializeSodium();
    bytes_ = static_cast<unsigned char*>(sodium_malloc(kSize));
    if (bytes_ == nullptr) {
        throw std::bad_alloc();
    }
}

SecretKey::SecretKey(SecretKey&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
    std::swap(bytes_, other.bytes_);
    return *this;
}

SecretKey::~SecretKey() {
    if (bytes_ != nullptr) {
        sodium_free(bytes_); // wipes before it frees
    }
}

SecretKey SecretKey::Random() {
    SecretKey key;
    randombytes_buf(key.bytes_, kSize);
    return key;
}

std::optional<SecretKey> SecretKey::FromText(std::string_view text) {
    SecretKey key;
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(key.bytes_, kSize, text.data(), text.size(), nullptr, &length, &end, kVariant) != 0 ||
        length != kSize || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return key;
}

std::string SecretKey::ToText() const {
    std::string text(sodium_base64_ENCODED_LEN(kSize, kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes_, kSize, kVariant);
    text.resize(text.find('\0'));
    return text;
}

void WipeText(std::string& text) {
    if (!text.empty()) {
        sodium_memzero(text.data(), text.size());
    }
    text.clear();
}

} // namespace quorvik::crypto
