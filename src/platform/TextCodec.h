#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvik::platform {

// Between the program's own texts (names and values as the logic holds them: UTF-8 on Linux, the
// ANSI code page on Windows) and UTF-16, for a settings file that another program saved as UTF-16.
class ITextCodec {
public:
    virtual ~ITextCodec() = default;
    // No value unless ToUtf16 gives the very same text back from the result: a file converted with
    // it must be written back unchanged where nothing was changed in it.
    virtual std::optional<std::string> FromUtf16(std::u16string_view text) const = 0;
    // No value when the text is not valid in the program's encoding.
    virtual std::optional<std::u16string> ToUtf16(std::string_view text) const = 0;
};

} // namespace quorvik::platform
