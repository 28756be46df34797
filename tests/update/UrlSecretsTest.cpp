#include "update/UrlSecrets.h"

#include "platform/AsciiText.h"
#include "update/UpdateUrl.h"
#include "update/protocols/CustomUrl.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvik::test {
namespace {

TEST(MaskSecretInUrlTest, MasksEverySpellingOfTheSecret) {
    struct Case {
        const char* url;
        const char* secret;
        const char* shown;
    };
    const Case cases[] = {
        {"https://www.duckdns.org/update?domains=home&token=a1b2-c3&ip=", "a1b2-c3",
         "https://www.duckdns.org/update?domains=home&token=***&ip="},
        {"https://sync.afraid.org/u/Tk9x/?ip=192.0.2.7", "Tk9x", "https://sync.afraid.org/u/***/?ip=192.0.2.7"},
        {"https://d.example/?p=s%2Fx%3D&again=s%2Fx%3D", "s/x=", "https://d.example/?p=***&again=***"},
        {"https://d.example/?p=s%2fx%3d", "s/x=", "https://d.example/?p=***"},
        {"https://d.example/?p=s%2Fx%3d", "s/x=", "https://d.example/?p=***"},
        // Written by hand: some bytes encoded, some not, even unreserved ones.
        {"https://d.example/?p=s/x%3D&q=%73/x=", "s/x=", "https://d.example/?p=***&q=***"},
        {"https://d.example/?p=two+words&q=two%20words", "two words", "https://d.example/?p=***&q=***"},
        // "%25" is the escaped "%" here, and the secret's own three bytes there.
        {"https://d.example/?a=50%25off&b=%2525", "%25", "https://d.example/?a=50***off&b=***"},
        {"https://d.example/?a=1", "absent", "https://d.example/?a=1"},
        {"https://d.example/?a=1", "", "https://d.example/?a=1"},
        {"https://d.example/?p=aaa", "aa", "https://d.example/?p=***a"},
        {"https://d.example/?p=%", "%", "https://d.example/?p=***"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaskSecretInUrl(c.url, c.secret), c.shown) << c.url << " secret " << c.secret;
    }
}

// What a protocol puts into a URL never shows through the mask, in any form.
TEST(MaskSecretInUrlTest, LeavesNothingOfASecretThatACustomUrlCarries) {
    const std::string secrets[] = {"plain", "p@ss w/rd?&=#%", "\xC3\xA9t\xC3\xA9", "%41"};
    for (const std::string& secret : secrets) {
        const CustomUrl url =
            ExpandCustomUrl("https://dyn.example/u/%p/?token=%p&h=%h", CustomUrlValues{"home.example", "", secret, ""});
        ASSERT_TRUE(url.Usable()) << url.problem;
        const std::string shown = MaskSecretInUrl(url.url, secret);
        EXPECT_EQ(shown, "https://dyn.example/u/***/?token=***&h=home.example") << secret;
        std::string lowerHex = PercentEncode(secret);
        for (std::size_t at = lowerHex.find('%'); at != std::string::npos; at = lowerHex.find('%', at + 1)) {
            lowerHex[at + 1] = ascii::ToLower(lowerHex[at + 1]);
            lowerHex[at + 2] = ascii::ToLower(lowerHex[at + 2]);
        }
        EXPECT_EQ(MaskSecretInUrl("https://dyn.example/?t=" + lowerHex, secret), "https://dyn.example/?t=***");
    }
}

} // namespace
} // namespace quorvik::test
