/*
 * Plays scripted answers and failures to clients on the loopback interface. The constructor binds
 * the port, Listen() opens it and starts the accepting thread, and that thread gives each
 * connection, with its script entry, to a worker thread. The worker reads the request, sends the
 * bytes at once or in drips, then closes, resets or holds. The destructor sets stop_, which the
 * accept loop and Wait() look at between short polls, and joins the threads; reading a request
 * ends by its own time limit instead.
 */
#include "support/posix/FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quorvik::test {

namespace {

using namespace std::chrono_literals;
// The longest single poll, and so roughly how long a polling thread takes to notice stop_.
constexpr int pollMs = 20;

// Also true when the peer has hung up or the socket has an error; the recv or accept that follows
// tells which. An interrupted poll counts as not readable.
bool Readable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

bool Send(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error return; otherwise SIGPIPE could end the test program.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Up to the end of the request's header, or what came within a short while.
void ReadRequest(int connection) {
    std::string request;
    const auto giveUp = std::chrono::steady_clock::now() + 2s;
    // The whole text is searched each time, so an empty line split between two reads is still
    // found.
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
        if (!Readable(connection, pollMs)) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

// Adds no Content-Length, so unless the caller passes one the body ends where the connection does.
// Http(404, "Not Found", "x") gives "HTTP/1.0 404 Not Found\r\n\r\nx".
Behaviour Behaviour::Http(int status, const std::string& reason, const std::string& body,
                          const std::vector<std::string>& headerLines) {
    std::string bytes = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& line : headerLines) {
        bytes += line + "\r\n";
    }
    return {bytes + "\r\n" + body};
}

FaultServer::FaultServer(std::vector<Behaviour> script, Start start, int port) : script_(std::move(script)) {
    if (script_.empty()) {
        throw std::invalid_argument("a fault server needs at least one behaviour");
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // A constructor that throws gets no destructor call, so the socket is closed by hand first.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(listener_);
        throw std::runtime_error("the fault server cannot bind on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // With port 0 the system has picked the number during bind, so it is read back for Base().
    port_ = ntohs(address.sin_port);
    if (start == Start::Listening) {
        Listen();
    }
}

// The accepting thread is joined first because it adds to workers_; only then can the list be
// walked. The listener is closed last, when no thread polls it any more.
FaultServer::~FaultServer() {
    stop_ = true;
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    for (auto& worker : workers_) {
        worker.join();
    }
    ::close(listener_);
}

void FaultServer::Listen() {
    // A joinable acceptor_ means the server is already listening, so a second call changes
    // nothing.
    if (acceptor_.joinable() || ::listen(listener_, 16) != 0) {
        return;
    }
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

void FaultServer::AcceptLoop() {
    while (!stop_) {
        if (!Readable(listener_, pollMs)) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        const std::size_t index = static_cast<std::size_t>(connections_++);
        // With two entries, connections 0, 1 and 2 get entries 0, 1 and 1. The worker may keep a
        // reference because script_ does not change after construction.
        const Behaviour& behaviour = script_[std::min(index, script_.size() - 1)];
        workers_.emplace_back([this, connection, &behaviour] { Serve(connection, behaviour); });
    }
}

// Sleeps for the interval; false when the server stops or the peer has closed its side.
bool FaultServer::Wait(std::chrono::milliseconds interval, int connection) {
    const auto until = std::chrono::steady_clock::now() + interval;
    while (std::chrono::steady_clock::now() < until) {
        if (stop_) {
            return false;
        }
        // A byte from the peer is read and thrown away, so that the end of its stream can surface
        // behind it. A silent peer makes each turn last a full poll: an interval of 5 ms takes
        // about 20.
        if (Readable(connection, pollMs)) {
            char byte;
            if (::recv(connection, &byte, 1, MSG_DONTWAIT) <= 0) {
                return false;
            }
        }
    }
    return true;
}

void FaultServer::Serve(int connection, const Behaviour& behaviour) {
    ReadRequest(connection);
    if (behaviour.drip.count() == 0) {
        Send(connection, behaviour.bytes.data(), behaviour.bytes.size());
    } else {
        for (std::size_t i = 0; i < behaviour.bytes.size(); ++i) {
            if (!Send(connection, &behaviour.bytes[i], 1) || !Wait(behaviour.drip, connection)) {
                break;
            }
        }
    }
    if (behaviour.then == Behaviour::Then::Hold) {
        // Each wait of 100 ms that runs out is followed by another, so this ends only when the
        // peer goes or the server stops.
        while (Wait(100ms, connection)) {
        }
    } else if (behaviour.then == Behaviour::Then::Reset) {
        // Lingering for no time turns the close into a reset.
        const linger abortive{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    ::close(connection);
}

} // namespace quorvik::test
