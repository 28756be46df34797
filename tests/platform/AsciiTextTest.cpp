#include "platform/AsciiText.h"

#include <gtest/gtest.h>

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
