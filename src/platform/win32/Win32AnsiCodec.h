#pragma once

#include "platform/TextCodec.h"

namespace quorvik::win32 {

// The program's texts on Windows are in the ANSI code page (they go through the ANSI calls), as
// the ANSI profile functions give a Unicode file's text. Where those would put the default
// character or a look-alike in place of a character that the code page lacks, this converts to
// nothing, so that such a file is never written back with the character lost.
class Win32AnsiCodec : public platform::ITextCodec {
public:
    std::optional<std::string> FromUtf16(std::u16string_view text) const override;
    std::optional<std::u16string> ToUtf16(std::string_view text) const override;
};

} // namespace quorvik::win32
