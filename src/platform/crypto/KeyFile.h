#pragma once

#include "platform/crypto/SecretKey.h"

#include <optional>
#include <string>

namespace quorvik::crypto {

// Where the key lives when no keyring holds it: $XDG_DATA_HOME (when set and absolute), else
// ~/.local/share, then quorvik/settings.key. Empty when no home folder can be found.
std::string DefaultKeyFilePath();

// A key file of mode 0600 in a folder of mode 0700.
class KeyFile {
public:
    enum class State { Missing, Loaded, Broken };
    struct Loaded {
        State state = State::Missing;
        std::optional<SecretKey> key;
    };

    explicit KeyFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    Loaded Load() const;
    // Stores key unless another process has stored one first, in which case that one is returned;
    // no value when neither can be had.
    std::optional<SecretKey> StoreOrAdopt(SecretKey key) const;

private:
    std::string path_;
};

} // namespace quorvik::crypto
