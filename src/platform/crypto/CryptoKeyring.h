#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quorvik::crypto {

// The desktop keyring, asked asynchronously: the answers arrive later from the event loop, never
// inside the call that asked.
class ICryptoKeyring {
public:
    enum class ReadOutcome {
        Found,
        NotFound,    // the keyring works and holds no key for us
        Unavailable, // no keyring answered, or it refused
    };
    using ReadDone = std::function<void(ReadOutcome outcome, std::string secret)>;
    using WriteDone = std::function<void(bool stored)>;

    virtual ~ICryptoKeyring() = default;
    virtual void Read(ReadDone done) = 0;
    virtual void Write(const std::string& secret, WriteDone done) = 0;
};

// The keyring through QtKeychain (Secret Service or KWallet), service "quorvik", with no fallback
// to a plain-text store.
std::unique_ptr<ICryptoKeyring> MakeDesktopKeyring();

} // namespace quorvik::crypto
