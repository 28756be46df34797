#include "address/CurrentAddress.h"

#include "support/ScriptedDialupLink.h"
#include "support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace quorvik::test {
namespace {

using test::ScriptedDialupLink;

struct SelectionCase {
    const char* name;
    std::uint8_t connectionType;
    int polls;                           // detector polls before the selection
    std::optional<std::string> linkSays; // what the dial-up link reports at those polls
    std::optional<std::string> local;    // the host name's address; none: must not be consulted
    std::string expected;
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class SelectCurrentAddressCases : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectCurrentAddressCases, ChoosesBySourceOfTheConnectionType) {
    const SelectionCase& c = GetParam();
    test::VirtualTimers clock;
    ScriptedDialupLink link;
    for (int i = 0; i < c.polls; ++i) {
        link.reports.push_back(c.linkSays);
    }
    TOvInternetDetect detector(nullptr, clock, link);
    clock.Advance(1000 * c.polls);

    int localCalls = 0;
    const auto localHostAddress = [&]() -> std::string {
        ++localCalls;
        if (!c.local) {
            ADD_FAILURE() << "the host name was looked up for connection type " << int(c.connectionType);
            return "unexpected";
        }
        return *c.local;
    };
    EXPECT_EQ(SelectCurrentAddress(c.connectionType, detector, localHostAddress), c.expected);
    EXPECT_EQ(localCalls, c.local ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Types, SelectCurrentAddressCases,
    ::testing::Values(SelectionCase{"DialupBeforeFirstPoll", 0, 0, std::nullopt, std::nullopt, "127.0.0.1"},
                      SelectionCase{"DialupActiveLink", 0, 1, "10.1.2.3", std::nullopt, "10.1.2.3"},
                      SelectionCase{"DialupNoLink", 0, 1, std::nullopt, std::nullopt, "127.0.0.1"},
                      SelectionCase{"CableResolves", 1, 1, "10.1.2.3", "10.0.0.7", "10.0.0.7"},
                      SelectionCase{"CableLookupFailedStaysEmpty", 1, 0, std::nullopt, "", ""},
                      SelectionCase{"UnknownTypeTwo", 2, 1, "10.1.2.3", std::nullopt, ""},
                      SelectionCase{"UnknownType255", 255, 0, std::nullopt, std::nullopt, ""}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvik::test
