#include "platform/crypto/CryptoUserKeyCipher.h"

#include "platform/crypto/CryptoBase64.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <sodium.h>
#include <vector>

namespace quorvik::crypto {

namespace {

constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

CryptoUserKeyCipher::CryptoUserKeyCipher() : CryptoUserKeyCipher(MakeDesktopKeyring(), Options{}) {}

CryptoUserKeyCipher::CryptoUserKeyCipher(std::unique_ptr<ICryptoKeyring> keyring, Options options)
    : keyring_(std::move(keyring)), options_(std::move(options)), keyFile_(options_.keyFilePath) {
    InitializeSodium();
}

CryptoUserKeyCipher::~CryptoUserKeyCipher() {
    if (waiting_ != nullptr) {
        waiting_->quit();
    }
}

void CryptoUserKeyCipher::StartFetch() {
    if (stage_ != Stage::NotStarted) {
        return;
    }
    stage_ = Stage::Fetching;
    // The keyring's answers come through the event loop; without an application there is none.
    if (keyring_ == nullptr || QCoreApplication::instance() == nullptr) {
        UseKeyFile();
        return;
    }
    keyring_->Read([this](ICryptoKeyring::ReadOutcome outcome, std::string secret) { OnKeyringRead(outcome, secret); });
}

void CryptoUserKeyCipher::OnKeyringRead(ICryptoKeyring::ReadOutcome outcome, std::string secret) {
    if (stage_ != Stage::Fetching) {
        WipeText(secret);
        return; // answered after the wait gave up on it
    }
    if (outcome == ICryptoKeyring::ReadOutcome::Found) {
        std::optional<CryptoSecretKey> key = CryptoSecretKey::FromText(secret);
        WipeText(secret);
        // An entry that holds no key of ours is neither used nor overwritten.
        key ? Settle(std::move(key), KeySource::Keyring) : UseKeyFile();
        return;
    }
    if (outcome == ICryptoKeyring::ReadOutcome::Unavailable) {
        UseKeyFile();
        return;
    }
    CryptoKeyFile::Loaded existing = LoadKeyFile();
    if (existing.state != CryptoKeyFile::State::Missing) {
        Settle(std::move(existing.key), KeySource::KeyFile);
        return;
    }
    offeredToKeyring_ = CryptoSecretKey::Random();
    std::string text = offeredToKeyring_->ToText();
    keyring_->Write(text, [this](bool stored) { OnKeyringWrite(stored); });
    WipeText(text);
}

void CryptoUserKeyCipher::OnKeyringWrite(bool stored) {
    if (stage_ != Stage::Fetching || !offeredToKeyring_) {
        return;
    }
    if (stored) {
        std::optional<CryptoSecretKey> key = std::move(offeredToKeyring_);
        offeredToKeyring_.reset();
        Settle(std::move(key), KeySource::Keyring);
    } else {
        UseKeyFile();
    }
}

CryptoKeyFile::Loaded CryptoUserKeyCipher::LoadKeyFile() {
    CryptoKeyFile::Loaded loaded = keyFile_.Load();
    if (loaded.state == CryptoKeyFile::State::Untrusted && keyProblem_.empty()) {
        keyProblem_ = loaded.reason;
        if (reportKeyProblem_) {
            keyProblemReported_ = true;
            reportKeyProblem_(keyProblem_);
        }
    }
    return loaded;
}

void CryptoUserKeyCipher::OnKeyProblem(std::function<void(const std::string& reason)> report) {
    reportKeyProblem_ = std::move(report);
    if (!keyProblem_.empty() && !keyProblemReported_ && reportKeyProblem_) {
        keyProblemReported_ = true;
        reportKeyProblem_(keyProblem_);
    }
}

void CryptoUserKeyCipher::UseKeyFile() {
    CryptoKeyFile::Loaded existing = LoadKeyFile();
    if (existing.state != CryptoKeyFile::State::Missing) {
        Settle(std::move(existing.key), KeySource::KeyFile);
        return;
    }
    // A key already offered to a keyring that has not answered is the one to keep, so that the
    // keyring and the key file, should both end up holding a key, hold the same one.
    CryptoSecretKey key = offeredToKeyring_ ? std::move(*offeredToKeyring_) : CryptoSecretKey::Random();
    offeredToKeyring_.reset();
    Settle(keyFile_.StoreOrAdopt(std::move(key)), KeySource::KeyFile);
}

void CryptoUserKeyCipher::Settle(std::optional<CryptoSecretKey> key, KeySource source) {
    stage_ = Stage::Settled;
    source_ = key ? source : KeySource::None;
    key_ = std::move(key);
    if (waiting_ != nullptr) {
        waiting_->quit();
    }
}

void CryptoUserKeyCipher::WaitForKeyring() {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(options_.keyringWait);
    waiting_ = &loop;
    loop.exec();
    waiting_ = nullptr;
    if (stage_ == Stage::Fetching) {
        UseKeyFile();
    }
}

const CryptoSecretKey* CryptoUserKeyCipher::Key() {
    StartFetch();
    if (stage_ == Stage::Fetching) {
        WaitForKeyring();
    }
    return key_ ? &*key_ : nullptr;
}

std::optional<std::string> CryptoUserKeyCipher::Seal(std::string_view plain, std::string_view purpose) {
    const CryptoSecretKey* key = Key();
    if (key == nullptr) {
        return std::nullopt;
    }
    std::vector<unsigned char> sealed(kNonceSize + plain.size() + kTagSize);
    randombytes_buf(sealed.data(), kNonceSize);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + kNonceSize, &length, Bytes(plain), plain.size(),
                                               Bytes(purpose), purpose.size(), nullptr, sealed.data(), key->Bytes());
    sealed.resize(kNonceSize + length);
    return EncodeBase64(sealed);
}

std::optional<std::string> CryptoUserKeyCipher::Open(std::string_view sealed, std::string_view purpose) {
    std::optional<std::vector<unsigned char>> bytes = DecodeBase64(sealed);
    if (!bytes || bytes->size() < kNonceSize + kTagSize) {
        return std::nullopt;
    }
    const CryptoSecretKey* key = Key();
    if (key == nullptr) {
        return std::nullopt;
    }
    std::string plain(bytes->size() - kNonceSize - kTagSize, '\0');
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr,
                                                   bytes->data() + kNonceSize, bytes->size() - kNonceSize,
                                                   Bytes(purpose), purpose.size(), bytes->data(), key->Bytes()) != 0) {
        WipeText(plain);
        return std::nullopt;
    }
    plain.resize(length);
    return plain;
}

} // namespace quorvik::crypto
