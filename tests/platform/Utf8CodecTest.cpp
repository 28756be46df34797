// UTF-8 to UTF-16 and back, for a settings file saved as UTF-16 on Linux: what converts must come
// back byte for byte, and what cannot must convert to nothing rather than to a look-alike.

#include "platform/Utf8Codec.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvik::test {
namespace {

using platform::Utf8Codec;

TEST(Utf8CodecTest, ConvertsEveryLengthOfSequenceBothWays) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"caf\xC3\xA9", u"caf\u00e9"},
        {"\xE2\x82\xAC", u"\u20ac"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    const Utf8Codec codec;
    for (const auto& [utf8, utf16] : cases) {
        EXPECT_EQ(codec.ToUtf16(utf8), utf16) << utf8;
        EXPECT_EQ(codec.FromUtf16(utf16), utf8) << utf8;
    }
}

TEST(Utf8CodecTest, RefusesHalfASurrogatePair) {
    const std::u16string cases[] = {
        std::u16string(1, u'\xD83D'),
        std::u16string(1, u'\xDE00'),
        std::u16string{u'\xD83D', u'A'},
        std::u16string{u'\xDE00', u'\xD83D'},
    };
    for (const std::u16string& text : cases) {
        EXPECT_FALSE(Utf8Codec().FromUtf16(u"x" + text)) << static_cast<unsigned>(text[0]);
    }
}

TEST(Utf8CodecTest, RefusesWhatIsNotWellFormedUtf8) {
    const char* cases[] = {
        "caf\xE9",              // Latin-1
        "\x80",                 // a continuation byte alone
        "\xC3",                 // cut short
        "\xC3\x41",             // a lead byte without its continuation
        "\xC0\xAF",             // an overlong "/"
        "\xE0\x80\xAF",         // another
        "\xED\xA0\x80",         // an encoded surrogate
        "\xF4\x90\x80\x80",     // beyond U+10FFFF
        "\xF8\x88\x80\x80\x80", // a five-byte form
    };
    for (const char* text : cases) {
        EXPECT_FALSE(Utf8Codec().ToUtf16(std::string("ok ") + text)) << text;
    }
}

} // namespace
} // namespace quorvik::test
