#include "platform/crypto/CryptoSecretKey.h"

#include "platform/crypto/CryptoBase64.h"

#include <sodium.h>
#include <stdexcept>
#include <utility>

namespace quorvik::crypto {

void InitializeSodium() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

CryptoSecretKey::CryptoSecretKey() {
    InitializeSodium();
    bytes_ = static_cast<unsigned char*>(sodium_malloc(kSize));
    if (bytes_ == nullptr) {
        throw std::bad_alloc();
    }
}

CryptoSecretKey::CryptoSecretKey(CryptoSecretKey&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}

CryptoSecretKey& CryptoSecretKey::operator=(CryptoSecretKey&& other) noexcept {
    std::swap(bytes_, other.bytes_);
    return *this;
}

CryptoSecretKey::~CryptoSecretKey() {
    if (bytes_ != nullptr) {
        sodium_free(bytes_); // wipes before it frees
    }
}

CryptoSecretKey CryptoSecretKey::Random() {
    CryptoSecretKey key;
    randombytes_buf(key.bytes_, kSize);
    return key;
}

std::optional<CryptoSecretKey> CryptoSecretKey::FromText(std::string_view text) {
    CryptoSecretKey key;
    if (DecodeBase64Into(text, {key.bytes_, kSize}) != kSize) {
        return std::nullopt;
    }
    return key;
}

std::string CryptoSecretKey::ToText() const {
    return EncodeBase64({bytes_, kSize});
}

void WipeText(std::string& text) {
    if (!text.empty()) {
        sodium_memzero(text.data(), text.size());
    }
    text.clear();
}

} // namespace quorvik::crypto
