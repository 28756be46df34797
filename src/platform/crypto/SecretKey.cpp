/*
 * Keeps a key of kSize bytes in memory from libsodium with one owner at a time, filled from random
 * bytes or from Base64 text.
 */
#include "platform/crypto/SecretKey.h"

#include "platform/crypto/Base64.h"

#include <sodium.h>
#include <stdexcept>
#include <utility>

namespace quorvik::crypto {

void InitializeSodium() {
    // Gives 1 when libsodium is already set up, so each new key can call this again.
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
    // The old bytes pass to other, whose destructor wipes them.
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
    // Text that decodes to any other length is refused, and key's destructor wipes what was
    // already decoded.
    if (DecodeBase64Into(text, {key.bytes_, kSize}) != kSize) {
        return std::nullopt;
    }
    return key;
}

std::string SecretKey::ToText() const {
    return EncodeBase64({bytes_, kSize});
}

void WipeText(std::string& text) {
    if (!text.empty()) {
        sodium_memzero(text.data(), text.size());
    }
    text.clear();
}

} // namespace quorvik::crypto
