#include "support/ScriptedHttpServer.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace quorvik::test {

namespace {

using namespace std::chrono_literals;

// The few calls that BSD sockets and Windows Sockets name otherwise. A socket is kept as an int:
// on 32-bit Windows a SOCKET is as wide, and INVALID_SOCKET is -1 as one.
#if defined(_WIN32)
static_assert(sizeof(SOCKET) == sizeof(int), "the Windows build is 32-bit");
constexpr int kNoSignal = 0;
constexpr int kDontWait = 0; // the peeks below follow a poll that found data
using AddressLength = int;
SOCKET Native(int socket) {
    return static_cast<SOCKET>(socket);
}
int NewSocket() {
    // Windows Sockets must be started before the first socket; it stays so for the test program.
    [[maybe_unused]] static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return static_cast<int>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
}
int AcceptFrom(int listener) {
    return static_cast<int>(::accept(Native(listener), nullptr, nullptr));
}
int CloseSocket(int socket) {
    return ::closesocket(Native(socket));
}
int PollOne(int socket, short events, int timeoutMs) {
    WSAPOLLFD entry{};
    entry.fd = Native(socket);
    entry.events = events;
    return ::WSAPoll(&entry, 1, timeoutMs);
}
// Wine's sockets have been seen to report a connection readable with nothing to read, so a
// connection never blocks here: a call that would wait says so instead.
void MakeNonBlocking(int socket) {
    u_long yes = 1;
    ::ioctlsocket(Native(socket), FIONBIO, &yes);
}
bool WouldBlock() {
    return ::WSAGetLastError() == WSAEWOULDBLOCK;
}
#else
constexpr int kNoSignal = MSG_NOSIGNAL;
constexpr int kDontWait = MSG_DONTWAIT;
using AddressLength = socklen_t;
int Native(int socket) {
    return socket;
}
int NewSocket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
int AcceptFrom(int listener) {
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
int CloseSocket(int socket) {
    return ::close(socket);
}
int PollOne(int socket, short events, int timeoutMs) {
    pollfd entry{socket, events, 0};
    return ::poll(&entry, 1, timeoutMs);
}
void MakeNonBlocking(int) {}
bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}
#endif

constexpr int kPollMs = 20;
constexpr int kQuietMs = 200;
// A request whose header has not ended by then is answered anyway: some tests send none.
constexpr auto kRequestWait = 2s;
// More than any request of the tests; a peer that sends more is not read further.
constexpr std::size_t kRequestCap = 4 << 20;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of a "Content-Length:" line (any letter case), or 0 for any other line.
std::size_t ContentLength(std::string_view line) {
    constexpr std::string_view kName = "content-length:";
    if (line.size() < kName.size() ||
        !std::equal(kName.begin(), kName.end(), line.begin(), [](char a, char b) { return a == Lower(b); })) {
        return 0;
    }
    return std::strtoul(std::string(line.substr(kName.size())).c_str(), nullptr, 10);
}

// The request's header has ended, and so has the body that its Content-Length announces.
bool Whole(const std::string& request) {
    const std::size_t headerEnd = request.find("\r\n\r\n");
    if (headerEnd == std::string::npos) {
        return false;
    }
    std::size_t length = 0;
    for (std::size_t at = request.find("\r\n"); at < headerEnd; at = request.find("\r\n", at + 2)) {
        const std::size_t next = request.find("\r\n", at + 2);
        length = std::max(length, ContentLength(std::string_view(request).substr(at + 2, next - at - 2)));
    }
    return request.size() >= headerEnd + 4 + length;
}

bool Readable(int socket, int timeoutMs) {
    return PollOne(socket, POLLIN, timeoutMs) > 0;
}

// False when the peer has gone: nothing more to say to it.
bool Send(int fd, const char* data, std::size_t size) {
    const auto giveUp = std::chrono::steady_clock::now() + kRequestWait;
    while (size > 0) {
        const auto n = ::send(Native(fd), data, static_cast<int>(size), kNoSignal);
        if (n < 0 && WouldBlock() && std::chrono::steady_clock::now() < giveUp) {
            PollOne(fd, POLLOUT, kPollMs);
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

ScriptedReply ScriptedReply::Http(int status, const std::string& reason, const std::string& body,
                                  const std::vector<std::string>& headerLines) {
    std::string bytes = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& line : headerLines) {
        bytes += line + "\r\n";
    }
    return {bytes + "\r\n" + body};
}

ScriptedHttpServer::ScriptedHttpServer(std::vector<ScriptedReply> script, Start start, int port,
                                       const std::string& listenAddress, RequestWatch watch)
    : address_(listenAddress), watch_(std::move(watch)), script_(std::move(script)) {
    if (script_.empty()) {
        throw std::invalid_argument("a scripted server needs at least one reply");
    }
    listener_ = NewSocket(); // first: it starts Windows Sockets, which the address's parse needs
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = ::inet_addr(address_.c_str());
    if (address.sin_addr.s_addr == INADDR_NONE || (ntohl(address.sin_addr.s_addr) >> 24) != 127) {
        CloseSocket(listener_);
        throw std::invalid_argument("a scripted server listens on loopback only, not on " + address_);
    }
    const int yes = 1;
    ::setsockopt(Native(listener_), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    if (::bind(Native(listener_), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        CloseSocket(listener_);
        throw std::runtime_error("the scripted server cannot bind on " + address_);
    }
    AddressLength length = sizeof address;
    ::getsockname(Native(listener_), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (start == Start::Listening) {
        Listen();
        if (!acceptor_.joinable()) {
            CloseSocket(listener_);
            throw std::runtime_error("the scripted server cannot listen on " + address_);
        }
    }
}

ScriptedHttpServer::~ScriptedHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    releases_.notify_all();
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    for (Worker& worker : workers_) {
        worker.thread.join();
    }
    CloseSocket(listener_);
}

void ScriptedHttpServer::Listen() {
    if (acceptor_.joinable() || ::listen(Native(listener_), 16) != 0) {
        return;
    }
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

std::string ScriptedHttpServer::Base() const {
    return "http://" + address_ + ":" + std::to_string(port_);
}

std::vector<std::string> ScriptedHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedHttpServer::Rescript(std::vector<ScriptedReply> script) {
    if (script.empty()) {
        throw std::invalid_argument("a scripted server needs at least one reply");
    }
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
    served_ = 0;
    requests_.clear();
    released_.clear();
}

void ScriptedHttpServer::Release(std::size_t reply) {
    {
        std::lock_guard lock(mutex_);
        released_.push_back(reply);
    }
    releases_.notify_all();
}

void ScriptedHttpServer::AwaitRelease(std::size_t index) {
    std::unique_lock lock(mutex_);
    releases_.wait_for(lock, ScriptedReply::kHeldFor, [&] {
        return stop_ || std::find(released_.begin(), released_.end(), index) != released_.end();
    });
}

void ScriptedHttpServer::AcceptLoop() {
    while (!stop_) {
        JoinFinishedWorkers();
        if (!Readable(listener_, kPollMs)) {
            continue;
        }
        const int connection = AcceptFrom(listener_);
        if (connection < 0) {
            continue;
        }
        MakeNonBlocking(connection);
        ++connections_;
        ScriptedReply reply;
        std::size_t index = 0;
        {
            std::lock_guard lock(mutex_);
            index = std::min(served_, script_.size() - 1);
            reply = script_[index];
            ++served_;
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back({std::thread([this, connection, reply = std::move(reply), index, done] {
                                Serve(connection, reply, index);
                                *done = true;
                            }),
                            done});
    }
}

// A long-lived server sees many connections: their threads go as soon as they are done.
void ScriptedHttpServer::JoinFinishedWorkers() {
    for (auto worker = workers_.begin(); worker != workers_.end();) {
        if (*worker->done) {
            worker->thread.join();
            worker = workers_.erase(worker);
        } else {
            ++worker;
        }
    }
}

std::string ScriptedHttpServer::ReadRequest(int connection) const {
    std::string request;
    const auto giveUp = std::chrono::steady_clock::now() + kRequestWait;
    while (!Whole(request) && request.size() < kRequestCap && std::chrono::steady_clock::now() < giveUp && !stop_) {
        // A peer that has sent something and then pauses has sent all it will.
        if (!Readable(connection, request.empty() ? kPollMs : kQuietMs)) {
            if (!request.empty()) {
                break;
            }
            continue;
        }
        char buffer[4096];
        const auto n = ::recv(Native(connection), buffer, sizeof buffer, 0);
        if (n < 0 && WouldBlock()) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(n));
    }
    return request;
}

// Sleeps for the interval; false when the server stops or the peer has closed its side.
bool ScriptedHttpServer::Wait(std::chrono::milliseconds interval, int connection) const {
    const auto until = std::chrono::steady_clock::now() + interval;
    while (std::chrono::steady_clock::now() < until) {
        if (stop_) {
            return false;
        }
        if (Readable(connection, kPollMs)) {
            char byte;
            const auto n = ::recv(Native(connection), &byte, 1, kDontWait);
            if (n == 0 || (n < 0 && !WouldBlock())) {
                return false;
            }
        }
    }
    return true;
}

void ScriptedHttpServer::Serve(int connection, const ScriptedReply& reply, std::size_t index) {
    std::string request = ReadRequest(connection);
    if (watch_) {
        watch_(request);
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    if (reply.held) {
        AwaitRelease(index);
    }
    if (reply.drip.count() == 0) {
        Send(connection, reply.bytes.data(), reply.bytes.size());
    } else {
        for (std::size_t i = 0; i < reply.bytes.size(); ++i) {
            if (!Send(connection, &reply.bytes[i], 1) || !Wait(reply.drip, connection)) {
                break;
            }
        }
    }
    if (reply.then == ScriptedReply::Then::Hold) {
        while (Wait(100ms, connection)) {
        }
    } else if (reply.then == ScriptedReply::Then::Reset) {
        // Lingering for no time turns the close into a reset.
        const linger abortive{1, 0};
        ::setsockopt(Native(connection), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                     sizeof abortive);
    }
    CloseSocket(connection);
}

} // namespace quorvik::test
