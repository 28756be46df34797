#pragma once

#include <cstddef>
#include <string>

// Wiping texts that hold a password once they have served, so that the clear password does not
// linger in freed memory. Standard library only, so that the logic can use it on every platform;
// the backends that link libsodium use sodium_memzero instead.
namespace quorvik {

// Overwrites the text's whole buffer, its spare capacity included, with zeros and empties it. The
// zeros are written through a volatile pointer: the compiler must carry out every such write,
// whereas a plain memset of a buffer that is never read again may be dropped as dead.
inline void WipeSecret(std::string& text) {
    text.resize(text.capacity());
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[i] = '\0';
    }
    text.clear();
}

// Wipes the text when the scope ends, on every way out of it.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& text) : text_(text) {}
    ~WipeOnExit() { WipeSecret(text_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& text_;
};

} // namespace quorvik
