// The ANSI code page and UTF-16, as a settings file saved as "Unicode" is converted on Windows.

#include "platform/win32/Win32AnsiCodec.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace quorvik::test {
namespace {

using win32::Win32AnsiCodec;

class Win32AnsiCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (GetACP() != 1252) {
            GTEST_SKIP() << "the cases are those of the Western code page, not of " << GetACP();
        }
    }
    Win32AnsiCodec codec;
};

TEST_F(Win32AnsiCodecTest, WhatTheCodePageHoldsConvertsBothWays) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"connection=1\r\n", u"connection=1\r\n"},
        {"caf\xE9 Gr\xFC\xDF", u"caf\u00e9 Gr\u00fc\u00df"},
        {"\x80", u"\u20ac"},
    };
    for (const auto& [ansi, utf16] : cases) {
        EXPECT_EQ(codec.FromUtf16(utf16), ansi) << ansi;
        EXPECT_EQ(codec.ToUtf16(ansi), utf16) << ansi;
    }
}

// The ANSI profile functions would give "?" or a look-alike, which a write would then store.
TEST_F(Win32AnsiCodecTest, ACharacterTheCodePageLacksConvertsToNothing) {
    for (const std::u16string& text :
         {std::u16string(u"\u0159"), std::u16string(u"\u0101"), std::u16string(u"\U0001F600"),
          std::u16string(1, u'\xD83D'), std::u16string(u"?\u4e2d")}) {
        EXPECT_FALSE(codec.FromUtf16(u"host " + text)) << static_cast<unsigned>(text[0]);
    }
}

} // namespace
} // namespace quorvik::test
