#include "settings/SettingsEncoding.h"

#include "platform/TextCodec.h"
#include "settings/SettingsError.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace quorvik {

namespace {

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kUtf32LeMark = std::string_view("\xFF\xFE\0\0", 4);
constexpr std::string_view kUtf32BeMark = std::string_view("\0\0\xFE\xFF", 4);

constexpr const char* kSaveAs = "; save it as UTF-8 or UTF-16 LE";

DecodedSettings Refused(std::string reason) {
    return {SettingsEncoding::AsWritten, {}, std::move(reason)};
}

DecodedSettings DecodeUtf16Le(std::string_view units, const platform::ITextCodec& codec) {
    if (units.size() % 2 != 0) {
        return Refused("Ends in half a UTF-16 character");
    }
    std::u16string wide(units.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto low = static_cast<unsigned char>(units[2 * i]);
        const auto high = static_cast<unsigned char>(units[2 * i + 1]);
        wide[i] = static_cast<char16_t>(low | (high << 8));
    }
    std::optional<std::string> text = codec.FromUtf16(wide);
    if (!text) {
        return Refused("Holds characters that cannot be written back to UTF-16 unchanged");
    }
    return {SettingsEncoding::Utf16Le, std::move(*text), {}};
}

} // namespace

DecodedSettings DecodeSettings(std::string bytes, const platform::ITextCodec& codec) {
    const std::string_view view(bytes);
    // UTF-32 LE's mark begins with UTF-16 LE's, so it is told first.
    if (view.starts_with(kUtf32LeMark) || view.starts_with(kUtf32BeMark)) {
        return Refused(std::string("Saved as UTF-32") + kSaveAs);
    }
    if (view.starts_with(kUtf16BeMark)) {
        return Refused(std::string("Saved as UTF-16 BE") + kSaveAs);
    }
    if (view.starts_with(kUtf16LeMark)) {
        return DecodeUtf16Le(view.substr(kUtf16LeMark.size()), codec);
    }
    // No text file of ours begins with a NUL in either of its first two bytes; a UTF-16 or UTF-32
    // file without its mark does, and a line written into it in 8-bit text would corrupt it.
    if (view.substr(0, 2).find('\0') != std::string_view::npos) {
        return Refused("Holds NUL bytes, as UTF-16 without its byte order mark does" + std::string(kSaveAs));
    }
    return {SettingsEncoding::AsWritten, std::move(bytes), {}};
}

std::string EncodeSettings(std::string_view text, SettingsEncoding encoding, const platform::ITextCodec& codec) {
    if (encoding == SettingsEncoding::AsWritten) {
        return std::string(text);
    }
    const std::optional<std::u16string> wide = codec.ToUtf16(text);
    if (!wide) {
        throw SettingsError("The text to be written cannot be held in UTF-16");
    }
    std::string bytes;
    bytes.reserve(kUtf16LeMark.size() + 2 * wide->size());
    bytes += kUtf16LeMark;
    for (const char16_t unit : *wide) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

} // namespace quorvik
