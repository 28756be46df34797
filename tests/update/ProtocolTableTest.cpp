#include "update/protocols/ProtocolTable.h"

#include "update/protocols/BuiltInProtocol.h"
#include "update/protocols/CloudflareProtocol.h"
#include "update/protocols/DuckDnsProtocol.h"
#include "update/protocols/DynDns2Protocol.h"
#include "update/protocols/FreeDnsProtocol.h"

#include <gtest/gtest.h>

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
    for (const char* value : {"", "dyndns", "dyndns2 ", " dyndns2", "dyndns2;", "duck", "custom"}) {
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

} // namespace
} // namespace quorvik::test
