#include "update/protocols/DuckDnsProtocol.h"
#include "update/protocols/TokenReplies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvik::test {
namespace {

TEST(DuckDnsSubname, IsTheOneLabelDirectlyUnderDuckDnsOrAnyOtherNameNone) {
    const struct {
        const char* host;
        std::optional<std::string> subname;
    } cases[] = {
        {"home.duckdns.org", "home"},
        {"Home.DuckDNS.ORG.", "Home"},
        {"home", "home"},
        {"home.", "home"},
        // A deeper name would update its parent's record.
        {"www.home.duckdns.org", std::nullopt},
        {"duckdns.org", std::nullopt},
        {".duckdns.org", std::nullopt},
        {"homeduckdns.org", std::nullopt},
        {"home.duckdns.org.example.com", std::nullopt},
        {"home.example.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DuckDnsSubname(c.host), c.subname) << '"' << c.host << '"';
    }
}

TEST(ShownReplyLine, MasksTheSecretBeforeItCutsTheLine) {
    // A cut inside the token would otherwise leave its first bytes standing.
    EXPECT_EQ(ShownReplyLine("ERROR: bad t0k/en", "t0k/en", 14), "ERROR: bad ***");
    EXPECT_EQ(ShownReplyLine("ERROR: bad t0k%2Fen and more", "t0k/en", 14), "ERROR: bad ***...");
    EXPECT_EQ(ShownReplyLine("ERROR: bad t0k/en", "t0k/en", 13), "ERROR: bad **...");
    // The first line that holds anything, its blanks removed; nothing of the lines after it.
    EXPECT_EQ(ShownReplyLine("\r\n  Updated\t \r\nt0k/en", "t0k/en", 64), "Updated");
    EXPECT_EQ(ShownReplyLine(" \r\n\t", "t0k/en", 64), "");
    EXPECT_EQ(ShownReplyLine("a\x01\x7f\xc3\xa9", "", 64), "a????");
}

} // namespace
} // namespace quorvik::test
