#include "platform/curl/CurlTransport.h"
#include "platform/curl/CurlGlobal.h"
#include "update/HttpClient.h"

#include "support/HttpTransportCases.h"
#include "support/HttpTransportTest.h"
#include "support/QueuedMainThread.h"
#include "support/ScriptedHttpServer.h"
#include "support/TlsFront.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace std::chrono_literals;
using test::ScriptedHttpServer;
using test::ScriptedReply;
using Then = ScriptedReply::Then;

const curl::CurlGlobal curlGlobal;

// A loopback socket bound to a port on which nothing listens: connecting is refused.
class ClosedPort {
public:
    ClosedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { ::close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A listener whose accept queue is full: the kernel drops further connection attempts, so a
// connect neither succeeds nor fails until the client gives up.
class FullListener {
public:
    FullListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~FullListener() {
        ::close(filler_);
        ::close(listener_);
    }
    int Port() const { return port_; }

private:
    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
};

// A name server on 127.0.0.1 that takes every query and answers none, made the only one that this
// process asks: its own view of the files gets a resolver configuration naming only that server.
// Needs root, as the test runs in CI.
class SilentNameServer {
public:
    bool Start() {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return false;
        }
        char confPath[] = "/tmp/quorvik-resolv-XXXXXX";
        const int conf = ::mkstemp(confPath);
        if (conf < 0) {
            return false;
        }
        ::close(conf);
        std::ofstream(confPath) << "nameserver 127.0.0.1\noptions timeout:5 attempts:1\n";
        const bool mounted = ::mount(confPath, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
        ::unlink(confPath);
        if (!mounted) {
            return false;
        }
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(53);
        return ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SilentNameServer() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

private:
    int fd_ = -1;
};

// The libcurl transport on a queue of the test's own, which the test pumps as the user-interface
// thread's.
struct CurlBackend {
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return mainThread.PumpUntil(done, limit);
    }

    test::QueuedMainThread mainThread;
    curl::CurlTransport transport{mainThread, TestHostOptions<curl::CurlTransportOptions>()};
};

class CurlClientTest : public HttpTransportTest<CurlBackend> {};

INSTANTIATE_TYPED_TEST_SUITE_P(CurlClientTest, HttpTransportRequestTest, CurlBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(CurlClientTest, HttpTransportReplyTest, CurlBackend);

class CurlOutcomeTest : public CurlClientTest, public ::testing::WithParamInterface<TransportReplyCase> {};

TEST_P(CurlOutcomeTest, EndsInOneOutcome) {
    ScriptedHttpServer server({GetParam().reply});
    Run(Path(server, "/x"));
    EXPECT_EQ(events, GetParam().events);
    EXPECT_EQ(server.Requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Replies, CurlOutcomeTest, ::testing::ValuesIn(TransportReplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurlClientTest, RefusedConnectionFails) {
    const ClosedPort closed;
    Run("http://127.0.0.1:" + std::to_string(closed.Port()) + "/x");
    EXPECT_EQ(events, (std::vector<std::string>{"ConnectionFailed"}));
}

TEST_F(CurlClientTest, ConnectionNeverMadeFails) {
    const FullListener full;
    Run("http://127.0.0.1:" + std::to_string(full.Port()) + "/x");
    EXPECT_EQ(events, (std::vector<std::string>{"ConnectionFailed"}));
}

TEST_F(CurlClientTest, UnresolvedNameIsAnInvalidHost) {
    Run("http://nowhere.invalid/x");
    EXPECT_EQ(events, (std::vector<std::string>{"InvalidHost"}));
}

TEST_F(CurlClientTest, NameLookupNeverAnsweredIsAnInvalidHost) {
    SilentNameServer nameServer;
    if (!nameServer.Start()) {
        GTEST_SKIP() << "needs root to give the test its own resolver configuration";
    }
    Run("http://stalls.test/x");
    EXPECT_EQ(events, (std::vector<std::string>{"InvalidHost"}));
}

TEST_F(CurlClientTest, TlsFailureIsAFailedConnection) {
    ScriptedHttpServer plain({ScriptedReply::Http(200, "OK", "1015")});
    Run("https://127.0.0.1:" + std::to_string(plain.Port()) + "/x");
    EXPECT_EQ(events, (std::vector<std::string>{"ConnectionFailed"}));
}

TEST_F(CurlClientTest, SecureSessionNeverMadeIsAFailedConnection) {
    ScriptedHttpServer silent({{"", Then::Hold}});
    Run("https://127.0.0.1:" + std::to_string(silent.Port()) + "/x");
    EXPECT_EQ(events, (std::vector<std::string>{"ConnectionFailed"}));
}

TEST_F(CurlClientTest, RedirectIsAskedAgainWithItsOwnHost) {
    ScriptedHttpServer second({ScriptedReply::Http(200, "OK", "1015")});
    ScriptedHttpServer first({
        ScriptedReply::Http(302, "Found", "", {"Location: /second?a=1"}),
        ScriptedReply::Http(301, "Moved", "",
                            {"location:  http://other.test:" + std::to_string(second.Port()) + "/third"}),
    });
    Run(Path(first, "/first"));

    ASSERT_EQ(first.Requests().size(), 2u);
    EXPECT_EQ(first.Requests()[1], "GET /second?a=1 HTTP/1.0\r\nHost: service.test\r\n" + kAcceptAndTypeLines);
    ASSERT_EQ(second.Requests().size(), 1u);
    EXPECT_EQ(second.Requests()[0], "GET /third HTTP/1.0\r\nHost: other.test\r\n" + kAcceptAndTypeLines);
    EXPECT_EQ(events, (std::vector<std::string>{"Success:1015"}));
}

TEST_F(CurlClientTest, RedirectLoopEndsAfterFiveHops) {
    ScriptedHttpServer server({ScriptedReply::Http(302, "Found", "", {"Location: /loop"})});
    Run(Path(server, "/loop"));
    EXPECT_EQ(server.Requests().size(), 6u);
    EXPECT_EQ(events, (std::vector<std::string>{"Failure"}));
}

TEST_F(CurlClientTest, BodyIsCutAt64KiB) {
    std::string large(100 * 1024, 'x');
    large.replace(0, 4, "1015");
    ScriptedHttpServer server({ScriptedReply::Http(200, "OK", large)});
    Run(Path(server, "/x"));
    EXPECT_EQ(events, (std::vector<std::string>{"Success:" + large.substr(0, 64 * 1024)}));
}

TEST_F(CurlClientTest, ProxyFromTheEnvironmentIsIgnored) {
    ScriptedHttpServer proxy({ScriptedReply::Http(200, "OK", "from proxy")});
    ScriptedHttpServer server({ScriptedReply::Http(200, "OK", "1015")});
    const std::vector<const char*> names{"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"};
    for (const char* name : names) {
        ::setenv(name, proxy.Base().c_str(), 1);
    }
    Run(Path(server, "/x"));
    for (const char* name : names) {
        ::unsetenv(name);
    }
    EXPECT_TRUE(proxy.Requests().empty());
    EXPECT_EQ(events, (std::vector<std::string>{"Success:1015"}));
}

TEST_F(CurlClientTest, CancelledRequestDeliversNothing) {
    ScriptedHttpServer server({ScriptedReply::Http(200, "OK", "1015")});
    http.Get(Path(server, "/x"));
    http.Cancel();
    EXPECT_FALSE(mainThread.PumpUntil([this] { return !events.empty(); }, 300ms));
}

TEST(CurlTransportLifetimeTest, DestroyingWhileTheServerStallsEndsTheWorker) {
    ScriptedHttpServer server({{"", Then::Hold}});
    test::QueuedMainThread mainThread;
    bool delivered = false;
    {
        curl::CurlTransport transport(mainThread);
        platform::HttpRequest request;
        request.url = server.Base() + "/x";
        transport.Get(request, [&](platform::HttpReply) { delivered = true; });
    }
    mainThread.PumpUntil([] { return false; }, 100ms);
    EXPECT_FALSE(delivered);
}

} // namespace
} // namespace quorvik::test
