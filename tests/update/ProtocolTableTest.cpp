#include "update/protocols/ProtocolTable.h"

#include "update/protocols/BuiltInProtocol.h"
#include "update/protocols/CloudflareProtocol.h"
#include "update/protocols/CustomProtocol.h"
#include "update/protocols/DuckDnsProtocol.h"
#include "update/protocols/DynDns2Protocol.h"
#include "update/protocols/FreeDnsProtocol.h"
#include "update/protocols/Presets.h"
#include "update/protocols/ProviderSetups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace quorvik::test {
namespace {

TEST(ProtocolTable, NamesDynDns2InAnyCaseAndLeavesEveryOtherValueToTheBuiltInProtocol) {
    ProtocolTable table;
    for (const char* value : {"dyndns2", "DynDNS2", "DYNDNS2"}) {
        EXPECT_NE(dynamic_cast<DynDns2Protocol*>(&table.For(value)), nullptr) << value;
    }
    for (const char* value : {"cloudflare", "Cloudflare"}) {
        EXPECT_NE(dynamic_cast<CloudflareProtocol*>(&table.For(value)), nullptr) << value;
    }
    // A value that this build does not know sends what the build always sent.
    for (const char* value : {"", "dyndns", "dyndns2 ", " dyndns2", "dyndns2;", "duck", "customurl", "no-ip"}) {
        EXPECT_NE(dynamic_cast<BuiltInProtocol*>(&table.For(value)), nullptr) << '"' << value << '"';
    }
    EXPECT_EQ(&table.For("dyndns2"), &table.For("DynDns2")) << "one of each for the run";
}

TEST(ProtocolTable, NamesTheTokenUrlProvidersInAnyCase) {
    ProtocolTable table;
    for (const char* value : {"duckdns", "DuckDNS"}) {
        EXPECT_NE(dynamic_cast<DuckDnsProtocol*>(&table.For(value)), nullptr) << value;
    }
    for (const char* value : {"freedns", "FreeDNS"}) {
        EXPECT_NE(dynamic_cast<FreeDnsProtocol*>(&table.For(value)), nullptr) << value;
    }
    EXPECT_EQ(table.For("duckdns").Rule(), TryRule::UntilSettled);
    EXPECT_EQ(table.For("freedns").Rule(), TryRule::UntilSettled);
}

TEST(ProtocolTable, NamesTheCustomUrlAndEachPresetInAnyCase) {
    ProtocolTable table;
    EXPECT_NE(dynamic_cast<CustomProtocol*>(&table.For("Custom")), nullptr);
    for (const Preset& preset : Presets()) {
        std::string upper(preset.name);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](char c) { return static_cast<char>(std::toupper(c)); });
        UpdateProtocol& protocol = table.For(upper);
        EXPECT_NE(dynamic_cast<DynDns2Protocol*>(&protocol), nullptr) << preset.name;
        // Its own, with the preset's provider: not the plain dyndns2 protocol.
        EXPECT_NE(&protocol, &table.For("dyndns2")) << preset.name;
    }
}

// The Host Settings dialog offers each protocol through its row, and a row for a protocol that
// the table does not know would write a protocol= that sends the built-in request.
TEST(ProviderSetups, OfferTheBuiltInServiceFirstAndEveryProtocolAndPresetOfTheTable) {
    ProtocolTable table;
    const auto rows = ProviderSetups();
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.front().protocol.empty());
    EXPECT_FALSE(table.NamesProvider(""));
    for (const ProviderSetup& row : rows.subspan(1)) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(table.NamesProvider(row.protocol));
        EXPECT_EQ(SetupFor(row.protocol), &row);
        EXPECT_TRUE(row.secret.Asked());
        EXPECT_TRUE(row.refresh);
    }
    for (const std::string_view name : {"dyndns2", "duckdns", "freedns", "cloudflare", "custom"}) {
        EXPECT_NE(SetupFor(name), nullptr) << name;
    }
    for (const Preset& preset : Presets()) {
        const ProviderSetup* row = SetupFor(preset.name);
        ASSERT_NE(row, nullptr) << preset.name;
        // What the presets' table says of the provider, the dialog offers.
        EXPECT_EQ(row->ipv6, !preset.ipv6Key.empty()) << preset.name;
        EXPECT_EQ(row->accountWideHost, preset.accountWideHost) << preset.name;
    }
    EXPECT_EQ(SetupFor("DuckDNS"), SetupFor("duckdns"));
    EXPECT_EQ(SetupFor("no-such"), nullptr);
}

} // namespace
} // namespace quorvik::test
