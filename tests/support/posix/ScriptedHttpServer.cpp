/*
 * Answers loopback connections from a script and records what each client sent, for the test to
 * inspect. Listen() starts the accepting thread, which takes the next reply under the lock and
 * hands a copy to a worker thread; the worker reads the request, records it, and only then
 * answers. mutex_ guards the script, its position and the recorded requests, which the test's
 * thread shares with the server's. workers_ belongs to the accepting thread until the destructor
 * has joined it.
 */
#include "support/posix/ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quorvik::test {

namespace {

using namespace std::chrono_literals;

constexpr int kPollMs = 20;
// The pause after which a request that has begun counts as complete, even without the empty line
// that ends a header.
constexpr int kQuietMs = 200;
// A request whose header has not ended by then is answered anyway: some tests send none.
constexpr auto kRequestWait = 2s;
// More than any request of the tests; a peer that sends more is not read further.
constexpr std::size_t kRequestCap = 1 << 20;

bool Readable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

// False when the peer has gone: nothing more to say to it.
bool Send(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// The caller's lines go in unchecked, without line ends of their own. Http(200, "OK", "hi", {"X:
// 1"}) gives "HTTP/1.0 200 OK\r\nX: 1\r\n\r\nhi"; no length is added, so the close marks the end
// of the body.
ScriptedReply ScriptedReply::Http(int status, const std::string& reason, const std::string& body,
                                  const std::vector<std::string>& headerLines) {
    std::string bytes = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& line : headerLines) {
        bytes += line + "\r\n";
    }
    return {bytes + "\r\n" + body};
}

ScriptedHttpServer::ScriptedHttpServer(std::vector<ScriptedReply> script, Start start, int port)
    : script_(std::move(script)) {
    if (script_.empty()) {
        throw std::invalid_argument("a scripted server needs at least one reply");
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // The address is taken here, before any listening, so a server not started as Listening holds
    // its port while connections to it are refused.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(listener_);
        throw std::runtime_error("the scripted server cannot bind on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (start == Start::Listening) {
        Listen();
        // Listen() reports nothing, so a thread that is not joinable is the sign that it failed.
        // The destructor does not run after a throw, hence the close.
        if (!acceptor_.joinable()) {
            ::close(listener_);
            throw std::runtime_error("the scripted server cannot listen on 127.0.0.1");
        }
    }
}

// stop_ ends the accept loop, and once that thread is joined no worker can be added. The workers
// see the same flag while they read, drip or hold, so their joins do not wait for the clients to
// leave.
ScriptedHttpServer::~ScriptedHttpServer() {
    stop_ = true;
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    for (Worker& worker : workers_) {
        worker.thread.join();
    }
    ::close(listener_);
}

void ScriptedHttpServer::Listen() {
    if (acceptor_.joinable() || ::listen(listener_, 16) != 0) {
        return;
    }
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

std::string ScriptedHttpServer::Base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Hands out a copy, so the caller can go through it while workers add more.
std::vector<std::string> ScriptedHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Starts over with a new script: the next connection gets its first reply. A connection accepted
// earlier keeps the old reply it was given, and may still add its request after the list is
// cleared.
void ScriptedHttpServer::Rescript(std::vector<ScriptedReply> script) {
    if (script.empty()) {
        throw std::invalid_argument("a scripted server needs at least one reply");
    }
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
    served_ = 0;
    requests_.clear();
}

void ScriptedHttpServer::AcceptLoop() {
    while (!stop_) {
        // Done on every turn, so finished threads are also collected while no client connects.
        JoinFinishedWorkers();
        if (!Readable(listener_, kPollMs)) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        ++connections_;
        ScriptedReply reply;
        {
            std::lock_guard lock(mutex_);
            // With two replies, served_ values 0, 1 and 2 pick replies 0, 1 and 1. The copy is
            // needed because Rescript() may replace the script while a worker is still sending.
            reply = script_[std::min(served_, script_.size() - 1)];
            ++served_;
        }
        // The flag lives on the heap, shared by the thread and its list entry, so it stays valid
        // when entries move as the list grows or shrinks.
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back({std::thread([this, connection, reply = std::move(reply), done] {
                                Serve(connection, reply);
                                *done = true;
                            }),
                            done});
    }
}

// A long-lived server sees many connections: their threads go as soon as they are done.
void ScriptedHttpServer::JoinFinishedWorkers() {
    for (auto worker = workers_.begin(); worker != workers_.end();) {
        if (*worker->done) {
            // The flag is the last thing the thread sets, so this join hardly waits. erase returns
            // the following entry, which is why only the other branch steps on.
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
    // Four things end the reading: the empty line, the size cap, the deadline and stop_. A client
    // that sends "GET /" and falls silent is done after 200 ms; one that sends nothing is polled
    // every 20 ms until the two seconds are over.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kRequestCap &&
           std::chrono::steady_clock::now() < giveUp && !stop_) {
        // A peer that has sent something and then pauses has sent all it will.
        if (!Readable(connection, request.empty() ? kPollMs : kQuietMs)) {
            if (!request.empty()) {
                break;
            }
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        // The peer has closed or failed; what came before is still returned and recorded.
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
        // Input that arrives during the wait is discarded a byte at a time; reading it is what
        // lets a close by the peer show up as a recv of zero.
        if (Readable(connection, kPollMs)) {
            char byte;
            if (::recv(connection, &byte, 1, MSG_DONTWAIT) <= 0) {
                return false;
            }
        }
    }
    return true;
}

void ScriptedHttpServer::Serve(int connection, const ScriptedReply& reply) {
    std::string request = ReadRequest(connection);
    {
        // Recording comes before sending, so a client that has its answer can already find its
        // request in Requests(). With several clients at once, the order is that in which their
        // requests were complete, not that of connecting.
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    if (reply.drip.count() == 0) {
        Send(connection, reply.bytes.data(), reply.bytes.size());
    } else {
        for (std::size_t i = 0; i < reply.bytes.size(); ++i) {
            // A failed send or wait only ends the dripping; the closing step below still runs, and
            // a hold then ends at once if the peer has gone.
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
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    ::close(connection);
}

} // namespace quorvik::test
