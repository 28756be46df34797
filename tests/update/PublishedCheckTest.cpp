#include "update/PublishedCheck.h"

#include "support/FakeNameServerQueries.h"
#include "support/FakeWidgets.h"
#include "support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace std::chrono_literals;
using platform::ServerAnswer;

const platform::ZoneServers kTwoServers{"example.test",
                                        {{"ns1.example.test", "127.0.0.21"}, {"ns2.example.test", "127.0.0.22"}}};

ServerAnswer Says(std::vector<std::string> addresses) {
    return ServerAnswer{true, std::move(addresses)};
}
const ServerAnswer kSilent{false, {}};

class PublishedCheckTest : public ::testing::Test {
protected:
    PublishedCheckTest() {
        queries.now = [this] { return timers.NowMs(); };
    }

    // Runs `seconds` of virtual time a second at a time, each question answered as soon as it is
    // asked: the zone with `zone`, each server with what `answers` holds for it.
    void Run(int seconds) {
        Answer();
        for (int i = 0; i < seconds; ++i) {
            timers.Advance(1000);
            Answer();
        }
    }
    void Answer() {
        while (queries.AnswerWith(zone, [this](const std::string& server) { return answers.at(server); })) {
        }
    }
    // The times, in seconds, at which the first server was asked.
    std::vector<std::int64_t> FirstServerAsked() const {
        std::vector<std::int64_t> at;
        for (const auto& question : queries.questions) {
            if (question.server == "ns1.example.test") {
                at.push_back(question.atMs / 1000);
            }
        }
        return at;
    }

    VirtualTimers timers;
    FakeNameServerQueries queries;
    FakeDebugList debug;
    std::vector<std::string> resent;
    bool resendStarts = true;
    platform::ZoneServers zone = kTwoServers;
    std::map<std::string, ServerAnswer> answers{{"ns1.example.test", Says({"10.0.0.7"})},
                                                {"ns2.example.test", Says({"10.0.0.7"})}};
    PublishedCheck check{queries, timers, timers, debug, [this](const std::string& host) {
                             if (resendStarts) {
                                 resent.push_back(host);
                             }
                             return resendStarts;
                         }};
};

TEST_F(PublishedCheckTest, EveryServerAskedDirectlyOneASecondThenPublishedWithTheTimeItTook) {
    for (const std::string address : {"10.0.0.7", "10.0.0.8"}) {
        debug.lines.clear();
        queries.questions.clear();
        answers = {{"ns1.example.test", Says({address})}, {"ns2.example.test", Says({address})}};
        check.Confirmed("alpha", address);
        EXPECT_TRUE(queries.Waiting()) << "the zone is looked for at once";
        Run(3);
        ASSERT_EQ(queries.questions.size(), 3u);
        EXPECT_EQ(queries.questions[0].server, "");
        EXPECT_EQ(queries.questions[1].server, "ns1.example.test");
        EXPECT_EQ(queries.questions[2].server, "ns2.example.test");
        for (const auto& question : queries.questions) {
            EXPECT_EQ(question.host, "alpha");
            EXPECT_EQ(question.type, platform::RecordType::A);
        }
        EXPECT_EQ(queries.questions[2].atMs - queries.questions[1].atMs, 1000);
        EXPECT_EQ(debug.lines, std::vector<std::string>{"   Published: " + address + " for \"alpha\" after 2 seconds"});
        EXPECT_FALSE(check.Checking("alpha"));
        EXPECT_FALSE(check.ShownUnpublished("alpha"));
        Run(600);
        EXPECT_EQ(queries.questions.size(), 3u) << "a published address is asked for no more";
    }
}

TEST_F(PublishedCheckTest, AnIpv6AddressIsAskedForItsAaaaRecordsInAnySpelling) {
    answers = {{"ns1.example.test", Says({"2001:db8::7"})}, {"ns2.example.test", Says({"2001:db8::7"})}};
    check.Confirmed("alpha", "2001:DB8:0:0::7");
    Run(3);
    ASSERT_EQ(queries.questions.size(), 3u);
    EXPECT_EQ(queries.questions[1].type, platform::RecordType::Aaaa);
    EXPECT_EQ(debug.lines, std::vector<std::string>{"   Published: 2001:DB8:0:0::7 for \"alpha\" after 2 seconds"});
}

TEST_F(PublishedCheckTest, UntilTheyAgreeTheServersAreAskedAfter10s30s1m2m5mThenEvery5MinutesForAnHour) {
    answers["ns2.example.test"] = Says({"10.0.0.6"});
    check.Confirmed("alpha", "10.0.0.7");
    Run(3599);
    // Each look asks both servers a second apart; the next wait counts from its end.
    const std::vector<std::int64_t> expected{1, 12, 43, 104, 225, 526, 827};
    const std::vector<std::int64_t> asked = FirstServerAsked();
    ASSERT_GE(asked.size(), expected.size());
    EXPECT_EQ(std::vector<std::int64_t>(asked.begin(), asked.begin() + 7), expected);
    for (std::size_t i = 7; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i] - asked[i - 1], 301) << i;
    }
    EXPECT_EQ(asked.back(), 3536);
    EXPECT_TRUE(debug.lines.empty()) << debug.lines.front();
    EXPECT_FALSE(check.ShownUnpublished("alpha"));
    EXPECT_TRUE(resent.empty());
    Run(3);
    EXPECT_EQ(FirstServerAsked().back(), 3600) << "the last look comes when the hour is over";
    EXPECT_EQ(debug.lines, std::vector<std::string>{"   Not Published: 10.0.0.7 for \"alpha\" after 1 hour: "
                                                    "ns2.example.test (127.0.0.22) answers 10.0.0.6"});
    EXPECT_TRUE(check.ShownUnpublished("alpha"));
    EXPECT_EQ(resent, std::vector<std::string>{"alpha"}) << "sent once more at the next second";
}

struct OutcomeCase {
    const char* name;
    platform::ZoneServers zone;
    ServerAnswer first;
    ServerAnswer second;
    std::string line; // empty: published in the first look
    friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class PublishedOutcome : public PublishedCheckTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(PublishedOutcome, AfterAnHourTheDisagreeingServersAreNamedWithWhatTheyAnswer) {
    zone = GetParam().zone;
    answers = {{"ns1.example.test", GetParam().first}, {"ns2.example.test", GetParam().second}};
    check.Confirmed("alpha", "10.0.0.7");
    Run(3605);
    const std::string expected = GetParam().line.empty()
                                     ? "   Published: 10.0.0.7 for \"alpha\" after 2 seconds"
                                     : "   Not Published: 10.0.0.7 for \"alpha\" after 1 hour: " + GetParam().line;
    ASSERT_FALSE(debug.lines.empty());
    EXPECT_EQ(debug.lines.front(), expected);
    EXPECT_EQ(check.ShownUnpublished("alpha"), !GetParam().line.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PublishedOutcome,
    ::testing::Values(
        OutcomeCase{"Agree", kTwoServers, Says({"10.0.0.7"}), Says({"10.0.0.7"}), ""},
        OutcomeCase{"BothBehind", kTwoServers, Says({"10.0.0.6"}), Says({"10.0.0.6"}),
                    "ns1.example.test (127.0.0.21) answers 10.0.0.6, ns2.example.test (127.0.0.22) answers 10.0.0.6"},
        OutcomeCase{"OneOfTwoBehind", kTwoServers, Says({"10.0.0.7"}), Says({"10.0.0.6"}),
                    "ns2.example.test (127.0.0.22) answers 10.0.0.6"},
        OutcomeCase{"OldAndNewTogether", kTwoServers, Says({"10.0.0.7", "10.0.0.6"}), Says({"10.0.0.7"}),
                    "ns1.example.test (127.0.0.21) answers 10.0.0.7 10.0.0.6"},
        OutcomeCase{"NoRecord", kTwoServers, Says({}), Says({"10.0.0.7"}),
                    "ns1.example.test (127.0.0.21) answers no address"},
        OutcomeCase{"NoAnswer", kTwoServers, kSilent, Says({"10.0.0.7"}),
                    "ns1.example.test (127.0.0.21) does not answer"},
        OutcomeCase{"NoNameServers", platform::ZoneServers{}, kSilent, kSilent, "no name server found for its zone"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PublishedCheckTest, OnceSentAgainTheServersAreAskedAtItsConfirmationThenHourlyAndPublishedWhenTheyAgree) {
    answers["ns1.example.test"] = kSilent;
    resendStarts = false;
    check.Confirmed("alpha", "10.0.0.7");
    Run(3605);
    EXPECT_TRUE(resent.empty()) << "no update could start";
    resendStarts = true;
    const std::size_t asked = FirstServerAsked().size();
    Run(1);
    EXPECT_EQ(resent, std::vector<std::string>{"alpha"});
    EXPECT_EQ(FirstServerAsked().size(), asked) << "the servers wait for the update's confirmation";
    check.Confirmed("alpha", "10.0.0.7");
    Run(2);
    EXPECT_EQ(FirstServerAsked().size(), asked + 1) << "asked at once";
    EXPECT_TRUE(check.ShownUnpublished("alpha"));
    ASSERT_EQ(debug.lines.size(), 2u);
    EXPECT_EQ(debug.lines[1], "   Not Published: 10.0.0.7 for \"alpha\" after 1 hour: "
                              "ns1.example.test (127.0.0.21) does not answer");
    Run(2 * 3600);
    EXPECT_EQ(FirstServerAsked().size(), asked + 3) << "then once an hour";
    EXPECT_EQ(resent.size(), 1u) << "the host is sent once more, only once";
    answers["ns1.example.test"] = Says({"10.0.0.7"});
    Run(3602);
    EXPECT_EQ(debug.lines.back(), "   Published: 10.0.0.7 for \"alpha\" after 4 hours");
    EXPECT_FALSE(check.ShownUnpublished("alpha"));
    EXPECT_FALSE(check.Checking("alpha"));
}

TEST_F(PublishedCheckTest, AnAddressChangeEndsTheChecksOfTheOldAddressAlsoWithAQuestionUnderWay) {
    for (int round = 0; round < 2; ++round) {
        answers["ns2.example.test"] = Says({"10.0.0.6"});
        check.Confirmed("alpha", "10.0.0.7");
        check.Confirmed("beta", "10.0.0.8");
        Run(1);
        check.AddressIs("10.0.0.8");
        EXPECT_FALSE(check.Checking("alpha"));
        EXPECT_TRUE(check.Checking("beta"));
        const std::size_t asked = queries.questions.size();
        answers["ns2.example.test"] = Says({"10.0.0.8"});
        answers["ns1.example.test"] = Says({"10.0.0.8"});
        Run(3700);
        for (std::size_t i = asked; i < queries.questions.size(); ++i) {
            EXPECT_EQ(queries.questions[i].host, "beta");
        }
        for (const std::string& line : debug.lines) {
            EXPECT_EQ(line.find("alpha"), std::string::npos) << line;
        }
        EXPECT_FALSE(check.Checking("beta"));
        check.AddressIs("10.0.0.7");
        debug.lines.clear();
    }
}

TEST_F(PublishedCheckTest, ManyHostsShareOneQuestionASecond) {
    for (const char* host : {"alpha", "beta", "gamma", "delta"}) {
        check.Confirmed(host, "10.0.0.7");
    }
    answers["ns2.example.test"] = kSilent;
    Run(1200);
    ASSERT_GT(queries.questions.size(), 40u);
    for (std::size_t i = 1; i < queries.questions.size(); ++i) {
        EXPECT_GE(queries.questions[i].atMs - queries.questions[i - 1].atMs, 1000) << i;
    }
}

TEST(PublishedAfterText, ToTheSecondBelowTwoMinutesAndToTheMinuteAbove) {
    EXPECT_EQ(PublishedAfterText(999ms), "0 seconds");
    EXPECT_EQ(PublishedAfterText(1s), "1 second");
    EXPECT_EQ(PublishedAfterText(119s), "119 seconds");
    EXPECT_EQ(PublishedAfterText(125s), "2 minutes");
    EXPECT_EQ(PublishedAfterText(61min), "1 hour 1 minute");
    EXPECT_EQ(PublishedAfterText(120min), "2 hours");
}

} // namespace
} // namespace quorvik::test
