#pragma once

#include "platform/SecretCipher.h"
#include "platform/crypto/CryptoKeyFile.h"
#include "platform/crypto/CryptoKeyring.h"
#include "platform/crypto/CryptoSecretKey.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QEventLoop;

namespace quorvik::crypto {

// XChaCha20-Poly1305 under the user's key. The key comes, in this order, from the desktop keyring;
// else from an existing key file; else it is made new and stored in the keyring, and in the key
// file only when the keyring cannot store it. The keyring is asked once per run, asynchronously:
// StartFetch() returns at once (the first Seal or Open calls it, so that a run that protects
// nothing never asks the keyring), and a Seal or Open asked for before the answer came waits for
// it in a nested event loop (timers and events keep running), at most keyringWait, after which the
// key file serves for the rest of the run.
class CryptoUserKeyCipher : public platform::ISecretCipher {
public:
    enum class KeySource { None, Keyring, KeyFile };
    struct Options {
        std::string keyFilePath = DefaultKeyFilePath();
        std::chrono::milliseconds keyringWait{30000};
    };

    // The desktop keyring through QtKeychain.
    CryptoUserKeyCipher();
    CryptoUserKeyCipher(std::unique_ptr<ICryptoKeyring> keyring, Options options);
    ~CryptoUserKeyCipher() override;
    CryptoUserKeyCipher(const CryptoUserKeyCipher&) = delete;
    CryptoUserKeyCipher& operator=(const CryptoUserKeyCipher&) = delete;

    void StartFetch();
    // Where the key of this run came from; None until it has settled, or when none could be had.
    // Only the tests read it: a sealed text looks the same under either key, and the order of the
    // key's places (keyring first, the file only as a fallback) is what they check.
    KeySource Source() const { return source_; }

    void OnKeyProblem(std::function<void(const std::string& reason)> report) override;
    std::optional<std::string> Seal(std::string_view plain, std::string_view purpose) override;
    std::optional<std::string> Open(std::string_view sealed, std::string_view purpose) override;

private:
    enum class Stage { NotStarted, Fetching, Settled };

    const CryptoSecretKey* Key();
    void WaitForKeyring();
    void OnKeyringRead(ICryptoKeyring::ReadOutcome outcome, std::string secret);
    void OnKeyringWrite(bool stored);
    void UseKeyFile();
    // The key file's key, or no value when it is missing; an untrusted one is reported.
    CryptoKeyFile::Loaded LoadKeyFile();
    void Settle(std::optional<CryptoSecretKey> key, KeySource source);

    std::unique_ptr<ICryptoKeyring> keyring_;
    Options options_;
    CryptoKeyFile keyFile_;
    Stage stage_ = Stage::NotStarted;
    KeySource source_ = KeySource::None;
    std::optional<CryptoSecretKey> key_;
    std::optional<CryptoSecretKey> offeredToKeyring_; // a new key while the keyring is asked to store it
    QEventLoop* waiting_ = nullptr;
    std::string keyProblem_;
    bool keyProblemReported_ = false;
    std::function<void(const std::string&)> reportKeyProblem_;
};

} // namespace quorvik::crypto
