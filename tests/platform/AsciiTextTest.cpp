#include "platform/AsciiText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvik::test {
namespace {

struct FoldCase {
    std::string_view a;
    std::string_view b;
    bool equal;
};

// Only 'A' to 'Z' fold. The bytes next to them ("@[`{") and non-ASCII letters (Latin-1 and UTF-8
// capitals) stay as they are, in every locale.
TEST(AsciiText, FoldsOnlyAsciiLetters) {
    const FoldCase cases[] = {
        {"Config", "cONFIG", true},      {"a-Z_0.9", "A-z_0.9", true}, {"@[", "`{", false}, {"\xC9", "\xE9", false},
        {"\xC3\x89", "\xC3\xA9", false}, {"config", "config ", false}, {"", "", true},
    };
    for (const FoldCase& c : cases) {
        EXPECT_EQ(ascii::EqualIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_EQ(ascii::ToLower(std::string_view("MiXed@[\xC9]")), "mixed@[\xC9]");
    EXPECT_TRUE(ascii::StartsWithIgnoringCase("Location: /x", "location:"));
    EXPECT_FALSE(ascii::StartsWithIgnoringCase("Loc", "location:"));
}

// Names are compared a word at a time, with overlapping last words: a difference at each end
// of every length must still tell, and a case difference anywhere must not.
TEST(AsciiText, ComparesNamesOfEveryLengthAtBothEnds) {
    for (std::size_t size = 1; size <= 24; ++size) {
        std::string name;
        for (std::size_t i = 0; i < size; ++i) {
            name += "aZ3.\xC9q-"[i % 7];
        }
        std::string otherCase = name;
        for (char& c : otherCase) {
            c = ascii::IsLetter(c) ? static_cast<char>(c ^ 0x20) : c;
        }
        EXPECT_TRUE(ascii::EqualIgnoringCase(name, otherCase)) << name;
        for (const std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
            std::string differs = otherCase;
            differs[at] = '@'; // next to 'A', where a wrong fold would go
            EXPECT_FALSE(ascii::EqualIgnoringCase(name, differs)) << name << " at " << at;
        }
    }
}

// The word-wide fold is the byte fold in every lane, for every byte value.
TEST(AsciiText, FoldsEightBytesAsEachAlone) {
    for (int value = 0; value < 256; ++value) {
        for (int lane = 0; lane < 8; ++lane) {
            // The other lanes hold the bytes around the letters: "{za`@[AZ".
            const std::uint64_t around = 0x5A415B40607A617Bu & ~(std::uint64_t{0xFF} << (8 * lane));
            const std::uint64_t word = around | (static_cast<std::uint64_t>(value) << (8 * lane));
            std::uint64_t expected = 0;
            for (int i = 0; i < 8; ++i) {
                const auto byte = static_cast<char>((word >> (8 * i)) & 0xFF);
                expected |= std::uint64_t{static_cast<unsigned char>(ascii::ToLower(byte))} << (8 * i);
            }
            ASSERT_EQ(ascii::ToLowerEachByte(word), expected) << "byte " << value << " in lane " << lane;
        }
    }
}

TEST(AsciiText, OrdersFoldedBytesAsUnsigned) {
    EXPECT_TRUE(ascii::LessIgnoringCase("alpha", "BETA"));
    EXPECT_FALSE(ascii::LessIgnoringCase("ALPHA", "alpha"));
    EXPECT_TRUE(ascii::LessIgnoringCase("alp", "ALPHA"));
    // A byte above 127 sorts after every ASCII byte, as std::string orders it.
    EXPECT_TRUE(ascii::LessIgnoringCase("z", "\xC9"));
}

TEST(AsciiText, ClassifiesOnlyAsciiLettersAndDigits) {
    EXPECT_TRUE(ascii::IsLetterOrDigit('q') && ascii::IsLetterOrDigit('Q') && ascii::IsLetterOrDigit('7'));
    EXPECT_FALSE(ascii::IsLetterOrDigit('\xE9') || ascii::IsLetterOrDigit('_') || ascii::IsLetter('5'));
    EXPECT_TRUE(ascii::IsHexDigit('f') && ascii::IsHexDigit('F') && ascii::IsHexDigit('0'));
    EXPECT_FALSE(ascii::IsHexDigit('g') || ascii::IsDigit('\xB2'));
}

} // namespace
} // namespace quorvik::test
