#include "platform/win32/Win32DpapiCipher.h"

#include <windows.h>

#include <wincrypt.h>

#include <vector>

namespace quorvik::win32 {

namespace {

// Marks the text that this cipher protects: protected text of another kind, which a settings file
// copied from another machine may carry, is refused before the system is asked to open it.
constexpr std::string_view kPrefix = "dpapi1:";
constexpr char kDigits[] = "0123456789abcdef";

DATA_BLOB BlobOf(std::string_view bytes) {
    DATA_BLOB blob{};
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

// The system's output blob, freed with LocalFree as the calls require.
class SystemBlob {
public:
    SystemBlob() = default;
    ~SystemBlob() {
        if (blob.pbData != nullptr) {
            SecureZeroMemory(blob.pbData, blob.cbData);
            LocalFree(blob.pbData);
        }
    }
    SystemBlob(const SystemBlob&) = delete;
    SystemBlob& operator=(const SystemBlob&) = delete;
    std::string_view Bytes() const { return {reinterpret_cast<const char*>(blob.pbData), blob.cbData}; }

    DATA_BLOB blob{};
};

std::string Hex(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

int DigitValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

std::optional<std::string> FromHex(std::string_view text) {
    if (text.empty() || text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = DigitValue(text[i]);
        const int low = DigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

} // namespace

std::optional<std::string> Win32DpapiCipher::Seal(std::string_view plain, std::string_view purpose) {
    DATA_BLOB input = BlobOf(plain);
    DATA_BLOB entropy = BlobOf(purpose);
    SystemBlob sealed;
    if (!CryptProtectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed.blob)) {
        return std::nullopt;
    }
    return std::string(kPrefix) + Hex(sealed.Bytes());
}

std::optional<std::string> Win32DpapiCipher::Open(std::string_view sealed, std::string_view purpose) {
    if (!sealed.starts_with(kPrefix)) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = FromHex(sealed.substr(kPrefix.size()));
    if (!bytes) {
        return std::nullopt;
    }
    DATA_BLOB input = BlobOf(*bytes);
    DATA_BLOB entropy = BlobOf(purpose);
    SystemBlob plain;
    if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain.blob)) {
        return std::nullopt;
    }
    return std::string(plain.Bytes());
}

} // namespace quorvik::win32
