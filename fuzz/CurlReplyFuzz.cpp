// The service's reply as raw bytes on the wire, read by the real libcurl transport: libcurl parses
// it, and our callbacks pick out the Location, cap the body and map the result. Whatever arrives,
// the exchange ends in exactly one outcome, soon, with at most 64 KiB of body.
//
// A server thread on 127.0.0.1 answers every connection with the input. Requests may only go back
// to it: a Location that points anywhere else is refused before libcurl sees it.

#include "Check.h"
#include "platform/curl/CurlGlobal.h"
#include "platform/curl/CurlTransport.h"
#include "support/QueuedMainThread.h"
#include "update/HttpClient.h"
#include "update/HttpUrl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using quorvik::platform::HttpReply;
using quorvik::platform::HttpRequest;
using quorvik::platform::HttpTransportResult;

class LoopbackService {
public:
    LoopbackService() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = std::to_string(ntohs(address.sin_port));
        thread_ = std::thread([this] { Serve(); });
    }

    const std::string& Port() const { return port_; }
    void Answer(std::string bytes) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(bytes);
    }

private:
    void Serve() {
        while (true) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            ReadRequest(connection);
            std::string bytes;
            {
                std::lock_guard lock(mutex_);
                bytes = reply_;
            }
            for (std::size_t sent = 0; sent < bytes.size();) {
                const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
            ::close(connection);
        }
    }

    static void ReadRequest(int connection) {
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd entry{connection, POLLIN, 0};
            if (::poll(&entry, 1, 500) <= 0) {
                return;
            }
            char buffer[4096];
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int listener_ = -1;
    std::string port_;
    std::mutex mutex_;
    std::string reply_;
    std::thread thread_;
};

// Passes on only requests for the loopback service; anything else fails to connect at once.
class LoopbackOnly : public quorvik::platform::IHttpTransport {
public:
    LoopbackOnly(quorvik::platform::IHttpTransport& inner, quorvik::platform::IMainThread& mainThread, std::string port)
        : inner_(inner), mainThread_(mainThread), port_(std::move(port)) {}

    void Get(HttpRequest request, std::function<void(HttpReply)> done) override {
        const auto url = quorvik::ParseHttpUrl(request.url);
        if (url && url->scheme == "http" && url->host == "127.0.0.1" && url->port == port_) {
            inner_.Get(std::move(request), std::move(done));
            return;
        }
        inner_.Cancel();
        mainThread_.Post([done = std::move(done)] {
            HttpReply reply;
            reply.result = HttpTransportResult::ConnectFailed;
            done(reply);
        });
    }
    void Cancel() override { inner_.Cancel(); }

private:
    quorvik::platform::IHttpTransport& inner_;
    quorvik::platform::IMainThread& mainThread_;
    std::string port_;
};

struct Harness {
    quorvik::curl::CurlGlobal curlGlobal;
    LoopbackService service;
    quorvik::test::QueuedMainThread mainThread;
    quorvik::curl::CurlTransport curl{mainThread};
    LoopbackOnly transport{curl, mainThread, service.Port()};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness* harness = new Harness; // lives for the run: its server thread never stops
    harness->service.Answer(std::string(reinterpret_cast<const char*>(data), size));

    quorvik::THttpClient http(harness->transport, quorvik::HttpClientTimeouts{300ms, 300ms, 600ms});
    int outcomes = 0;
    http.OnSuccess = [&] { ++outcomes; };
    http.OnFailure = [&] { ++outcomes; };
    http.OnConnectionFailed = [&] { ++outcomes; };
    http.OnInvalidHost = [&] { ++outcomes; };
    http.OnAuthenticationNeeded = [&] { FUZZ_CHECK(outcomes == 1); };

    http.Get("http://127.0.0.1:" + harness->service.Port() + "/cgi-bin/cgi_updateip.exe?username=a");
    FUZZ_CHECK(harness->mainThread.PumpUntil([&] { return !http.Busy(); }, 10s));
    FUZZ_CHECK(outcomes == 1);
    FUZZ_CHECK(http.Body().size() <= quorvik::platform::kMaxBodyBytes);
    // Nothing of this exchange may reach the next one.
    harness->curl.Cancel();
    harness->mainThread.PumpUntil([] { return false; }, 0ms);
    return 0;
}
