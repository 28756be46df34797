#pragma once

#include <string>
#include <string_view>

namespace quorvik {

namespace platform {
class ITextCodec;
}

// How a settings file's bytes hold its text.
enum class SettingsEncoding {
    // As the bytes stand: UTF-8, with or without its byte order mark, or the 8-bit text of an
    // older file. Read and written without conversion.
    AsWritten,
    // UTF-16 LE after its byte order mark, as Notepad saves "Unicode". Converted to the program's
    // own text when read, and back, with its mark, when written.
    Utf16Le,
};

struct DecodedSettings {
    SettingsEncoding encoding = SettingsEncoding::AsWritten;
    std::string text; // the program's own text
    // Not empty: why the file can be neither read nor written back in its own encoding. Such a
    // file is left as it is rather than written over in another one.
    std::string refusal;
};

DecodedSettings DecodeSettings(std::string bytes, const platform::ITextCodec& codec);
// The bytes that hold the text in that encoding. Throws SettingsError when the text cannot be
// held in it (never naming a value).
std::string EncodeSettings(std::string_view text, SettingsEncoding encoding, const platform::ITextCodec& codec);

} // namespace quorvik
