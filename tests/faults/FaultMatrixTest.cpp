// How the update exchange ends for every way the service can misbehave: the real libcurl client
// against a scripted server on 127.0.0.1, the exchange's handlers writing the debug lines into a
// settings file on disk. Each row checks the outcome line, that the in-flight state ends, and that
// the next update then starts and goes through. The fault matrix of docs/reliability.md is this table.

#include "support/ScriptedHttpServer.h"

#include "platform/curl/CurlGlobal.h"
#include "platform/curl/CurlTransport.h"
#include "platform/posix/PosixFileStore.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "support/FakeCipher.h"
#include "support/FakeWidgets.h"
#include "support/QueuedMainThread.h"
#include "support/TempFolder.h"
#include "update/HttpClient.h"
#include "update/UpdateExchange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace std::chrono_literals;
using Then = ScriptedReply::Then;
using Lines = std::vector<std::string>;

// Built before the tests run and destroyed after them, so it outlives the transport of each
// fixture.
const curl::CurlGlobal curlGlobal;

const std::string host = "home.example";
const std::string password = "s3cret-pw";
const std::string firstAddress = "10.0.0.7";
const std::string nextAddress = "10.0.0.8";
// Differs from both addresses that are sent, so finding it in "pointsto" proves that the exchange
// stored nothing.
const std::string untouched = "1.1.1.1";

ScriptedReply Confirms() {
    return ScriptedReply::Http(200, "OK", "<html><body>1015</body></html>");
}

struct FaultCase {
    const char* name;
    // Code1015 lists a single reply for two updates, so it relies on the last entry being served
    // again. ConnectionRefused uses none of its script until the server listens.
    std::vector<ScriptedReply> script; // the fault, then whatever the next update meets
    Lines lines;                       // debug lines of the faulty exchange
    std::string pointsTo;              // the host's "pointsto" after it
    ScriptedHttpServer::Start start = ScriptedHttpServer::Start::Listening;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ScriptedReply> RedirectLoop() {
    // With a limit of n redirects, the first request and n followed ones make n + 1, and each is
    // answered with another redirect. The faulty exchange uses up exactly these, which leaves the
    // confirming reply for the next update.
    std::vector<ScriptedReply> script(
        THttpClient::kMaxRedirects + 1,
        ScriptedReply::Http(302, "Found", "", {"Location: /cgi-bin/cgi_updateip.exe?again"}));
    script.push_back(Confirms());
    return script;
}

std::string TenMebibytesOf1015() {
    // The code stands in front of 10,485,760 filler bytes, so the row shows that a huge body still
    // yields its code.
    return "1015" + std::string(10 * 1024 * 1024, 'x');
}

class FaultMatrixTest : public ::testing::TestWithParam<FaultCase> {
protected:
    FaultMatrixTest() : server(GetParam().script, GetParam().start) {
        passwords.Write(host, password);
        settings.WriteString(host, "pointsto", untouched);
        exchange = std::make_unique<UpdateExchange>(
            settings, passwords, currentAddress, lstDebug, state, [](const std::string&) { return true; }, http,
            server.Base());
        RouteClientEvents(http, exchange.get());
    }

    // One update as the cycle starts it, pumped until the in-flight state ends or a bound passes.
    bool RunUpdate(const std::string& address) {
        currentAddress = address;
        lstDebug.lines.clear();
        state.Begin(host);
        exchange->SendUpdate();
        return mainThread.PumpUntil([this] { return !state.UpdateBusy; }, 10s);
    }

    // No row expects "nada", so a lost key cannot pass for a stored address.
    std::string PointsTo() { return settings.ReadString(host, "pointsto", "nada"); }

    ScriptedHttpServer server;
    test::TempFolder folder{"faults"};
    posix::PosixFileStore files;
    SettingsFile settings{files, folder.PathOf("quorvik.INI")};
    test::FakeCipher cipher;
    PasswordStore passwords{settings, cipher};
    std::string currentAddress; // the update cycle's
    test::FakeDebugList lstDebug;
    UpdateState state;
    test::QueuedMainThread mainThread;
    curl::CurlTransport transport{mainThread};
    // Short, so that every hanging peer is given up on quickly.
    THttpClient http{transport, HttpClientTimeouts{500ms, 500ms, 1500ms}};
    std::unique_ptr<UpdateExchange> exchange;
};

TEST_P(FaultMatrixTest, EndsWithItsLineAndLetsTheNextUpdateThrough) {
    ASSERT_TRUE(RunUpdate(firstAddress)) << "the exchange never ended";
    // The next update can start only if both the update state and the client are idle again.
    EXPECT_TRUE(state.UpdatingHost.empty());
    EXPECT_FALSE(http.Busy());
    EXPECT_EQ(lstDebug.lines, GetParam().lines);
    EXPECT_EQ(PointsTo(), GetParam().pointsTo);
    // The request's URL carries the password, so neither the password nor a piece of the path may
    // turn up in an error line.
    for (const auto& line : lstDebug.lines) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find("cgi-bin"), std::string::npos) << line;
    }

    // Needed for the row that starts by refusing connections; the other rows are listening
    // already.
    server.Listen();
    ASSERT_TRUE(RunUpdate(nextAddress)) << "the next exchange never ended";
    // The second address differs from the first, so a value left over from the faulty exchange
    // cannot pass as this success.
    EXPECT_EQ(lstDebug.lines, Lines{"   Host points to: " + nextAddress});
    EXPECT_EQ(PointsTo(), nextAddress);
}

// The error-status rows carry 1015 in their bodies to prove that the status is judged before the
// text. Status401 logs two lines because the failure handler and the authentication handler both
// run. StopsHalfway promises 400 bytes and closes early, so the 1015 that did arrive must not
// count. DripsOneByteASecond would need about 23 seconds for its 23 bytes, far more than the
// client's limits allow. In RedirectToAGoodPath the confirming reply answers the followed request.
INSTANTIATE_TEST_SUITE_P(
    ServiceBehaviours, FaultMatrixTest,
    ::testing::Values(
        FaultCase{"Code1002", {ScriptedReply::Http(200, "OK", "1002"), Confirms()}, {"   Invalid Password"}, untouched},
        FaultCase{"Code1014", {ScriptedReply::Http(200, "OK", "1014"), Confirms()}, {"   Invalid Hostname"}, untouched},
        FaultCase{"Code1015", {Confirms()}, {"   Host points to: " + firstAddress}, firstAddress},
        FaultCase{"CodeHost", {ScriptedReply::Http(200, "OK", "Host ok"), Confirms()}, {"   Host"}, firstAddress},
        FaultCase{"UnknownCode", {ScriptedReply::Http(200, "OK", "OK"), Confirms()}, {"   OK"}, untouched},
        FaultCase{"EmptyBody", {ScriptedReply::Http(200, "OK", ""), Confirms()}, {"   "}, untouched},
        FaultCase{"TenMebibyteBody",
                  {ScriptedReply::Http(200, "OK", TenMebibytesOf1015()), Confirms()},
                  {"   Host points to: " + firstAddress},
                  firstAddress},
        FaultCase{"Status401",
                  {ScriptedReply::Http(401, "Unauthorized", "1015"), Confirms()},
                  {"   Failure", "   Authorization Needed"},
                  untouched},
        FaultCase{"Status404", {ScriptedReply::Http(404, "Not Found", "1015"), Confirms()}, {"   Failure"}, untouched},
        FaultCase{
            "Status500", {ScriptedReply::Http(500, "Server Error", "1015"), Confirms()}, {"   Failure"}, untouched},
        FaultCase{"RedirectToAGoodPath",
                  {ScriptedReply::Http(302, "Found", "", {"Location: /cgi-bin/moved.exe"}), Confirms()},
                  {"   Host points to: " + firstAddress},
                  firstAddress},
        FaultCase{"RedirectLoop", RedirectLoop(), {"   Failure"}, untouched},
        FaultCase{"NotModifiedWithoutLocation",
                  {ScriptedReply::Http(304, "Not Modified", ""), Confirms()},
                  {"   Failure"},
                  untouched},
        // No readable status counts as status 0, a success, with the body after the first empty line.
        FaultCase{"GarbageStatusLine",
                  {{"SPAM \x01\x7f garbage\r\n\r\n1015"}, Confirms()},
                  {"   Host points to: " + firstAddress},
                  firstAddress},
        // Whatever the first field says, a number as the second is the status.
        FaultCase{"OtherFirstFieldStatus404", {{"XYZ 404 Nope\r\n\r\n1015"}, Confirms()}, {"   Failure"}, untouched},
        FaultCase{"StatusLineWithoutACode", {{"HTTP/1.0 abc\r\n\r\n1015"}, Confirms()}, {"   "}, untouched},
        FaultCase{"NoHeaderAtAll", {{"1015"}, Confirms()}, {"   "}, untouched},
        FaultCase{"ConnectionRefused",
                  {Confirms()},
                  {"   Connection Failed"},
                  untouched,
                  ScriptedHttpServer::Start::Refusing},
        FaultCase{"ResetAfterTheRequest", {{"", Then::Reset}, Confirms()}, {"   Failure"}, untouched},
        FaultCase{"StopsHalfway",
                  {{"HTTP/1.0 200 OK\r\nContent-Length: 400\r\n\r\n1015 and then", Then::Close}, Confirms()},
                  {"   Failure"},
                  untouched},
        FaultCase{
            "StopsInsideTheHeader", {{"HTTP/1.0 200 OK\r\nServ", Then::Close}, Confirms()}, {"   Failure"}, untouched},
        FaultCase{"AcceptsAndNeverAnswers", {{"", Then::Hold}, Confirms()}, {"   Failure"}, untouched},
        FaultCase{"DripsOneByteASecond",
                  {{"HTTP/1.0 200 OK\r\n\r\n1015", Then::Close, 1000ms}, Confirms()},
                  {"   Failure"},
                  untouched}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvik::test
