#include "update/protocols/Presets.h"

#include "http/HttpUrl.h"
#include "platform/AsciiText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvik::test {
namespace {

TEST(PresetsTest, FoundByTheirNameInAnyCase) {
    for (const char* value : {"noip", "NoIP", "DYN", "dnsomatic", "Dynu", "he", "nsupdate", "deSEC", "dynv6"}) {
        const Preset* preset = FindPreset(value);
        ASSERT_NE(preset, nullptr) << value;
        EXPECT_TRUE(ascii::EqualIgnoringCase(preset->name, value)) << value;
    }
    for (const char* value : {"", "dyndns2", "no-ip", "noip ", " he", "dy", "dynv", "dynv66", "custom"}) {
        EXPECT_EQ(FindPreset(value), nullptr) << '"' << value << '"';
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
