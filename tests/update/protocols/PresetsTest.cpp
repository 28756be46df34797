#include "update/protocols/Presets.h"
#include "update/protocols/ProtocolTable.h"

#include "http/HttpUrl.h"
#include "platform/AsciiText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvik::test {
namespace {

// As a host's "protocol" key names them: each preset is a dyndns2 protocol of its own.
TEST(PresetsTest, FoundByTheirNameInAnyCase) {
    ProtocolTable table;
    UpdateProtocol& builtIn = table.For("");
    UpdateProtocol& dyndns2 = table.For("dyndns2");
    for (const char* value : {"noip", "NoIP", "DYN", "dnsomatic", "Dynu", "he", "nsupdate", "deSEC", "dynv6"}) {
        UpdateProtocol& protocol = table.For(value);
        EXPECT_NE(&protocol, &builtIn) << value;
        EXPECT_NE(&protocol, &dyndns2) << value;
    }
    for (const char* value : {"", "no-ip", "noip ", " he", "dy", "dynv", "dynv66"}) {
        EXPECT_EQ(&table.For(value), &builtIn) << '"' << value << '"';
    }
}

TEST(PresetsTest, EveryServerIsAnHttpsBase) {
    std::set<std::string_view> names;
    for (const Preset& preset : Presets()) {
        EXPECT_TRUE(names.insert(preset.name).second) << preset.name << " twice";
        EXPECT_EQ(ascii::ToLower(preset.name), preset.name);
        EXPECT_FALSE(preset.ipv4Key.empty()) << preset.name;
        EXPECT_FALSE(preset.server.empty()) << preset.name;
        for (const std::string_view server : {preset.server, preset.ipv6Server}) {
            if (server.empty()) {
                continue;
            }
            const auto url = ParseHttpUrl(server);
            ASSERT_TRUE(url) << preset.name << ": " << server;
            EXPECT_EQ(url->scheme, "https") << preset.name;
            EXPECT_EQ(url->port, "") << preset.name;
            EXPECT_EQ(url->pathAndQuery, "/") << preset.name;
            // A server is a base that the protocol's path follows.
            EXPECT_EQ(url->Text(), std::string(server) + "/") << preset.name;
        }
    }
}

} // namespace
} // namespace quorvik::test
