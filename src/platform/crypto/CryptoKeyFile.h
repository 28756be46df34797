#pragma once

#include "platform/crypto/CryptoSecretKey.h"

#include <optional>
#include <string>

namespace quorvik::crypto {

// Where the key lives when no keyring holds it: $XDG_DATA_HOME (when set and absolute), else
// ~/.local/share, then quorvik/settings.key. Empty when no home folder can be found.
std::string DefaultKeyFilePath();

// A key file of mode 0600 in a folder of mode 0700. Whoever can put a file there can plant a key that
// Quorvik then trusts, so a key file is used only when it is a regular file (not a link) that the
// user owns and no one else may read or write, in a folder that the user owns and no one else may
// write; otherwise it is neither used nor replaced.
class CryptoKeyFile {
public:
    enum class State {
        Missing,   // no key file, in a folder that may hold one (or no folder yet)
        Loaded,    // key holds the key
        Broken,    // a key file that holds no key
        Untrusted, // the file or its folder fails the rules above; reason says which
    };
    struct Loaded {
        State state = State::Missing;
        std::optional<CryptoSecretKey> key;
        std::string reason;
    };

    explicit CryptoKeyFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    Loaded Load() const;
    // Stores key unless another process has stored one first, in which case that one is returned;
    // no value when neither can be had.
    std::optional<CryptoSecretKey> StoreOrAdopt(CryptoSecretKey key) const;

private:
    std::string path_;
};

} // namespace quorvik::crypto
