#pragma once

#include "platform/TextCodec.h"

namespace quorvik::platform {

// For a program whose texts are UTF-8. Strict both ways: half a surrogate pair, an overlong form,
// an encoded surrogate or a code point beyond U+10FFFF converts to nothing, so that every text it
// converts comes back byte for byte.
class Utf8Codec : public ITextCodec {
public:
    std::optional<std::string> FromUtf16(std::u16string_view text) const override;
    std::optional<std::u16string> ToUtf16(std::string_view text) const override;
};

} // namespace quorvik::platform
