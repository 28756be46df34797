#include "support/posix/ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace quorvik::test {

namespace {

constexpr int pollMs = 20;
constexpr int quietMs = 200;
// A request whose header has not ended by then is answered anyway: some tests send none.
constexpr auto requestWait = std::chrono::seconds(2);

bool Readable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

void SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return; // the peer has gone: nothing more to say to it
        }
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

ScriptedReply ScriptedReply::Http(int status, const std::string& reason, const std::string& body,
                                  const std::vector<std::string>& headerLines) {
    std::string bytes = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& line : headerLines) {
        bytes += line + "\r\n";
    }
    return {bytes + "\r\n" + body, Then::Close};
}

ScriptedHttpServer::ScriptedHttpServer(std::vector<ScriptedReply> script) : script_(std::move(script)) {
    if (script_.empty()) {
        throw std::invalid_argument("a scripted server needs at least one reply");
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0) {
        ::close(listener_);
        throw std::runtime_error("the scripted server cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    stop_ = true;
    thread_.join();
    for (const int fd : held_) {
        ::close(fd);
    }
    ::close(listener_);
}

std::string ScriptedHttpServer::Base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> ScriptedHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedHttpServer::Serve() {
    std::size_t served = 0;
    while (!stop_) {
        if (!Readable(listener_, pollMs)) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        Answer(connection, script_[std::min(served, script_.size() - 1)]);
        ++served;
    }
}

void ScriptedHttpServer::Answer(int connection, const ScriptedReply& reply) {
    std::string request;
    const auto giveUp = std::chrono::steady_clock::now() + requestWait;
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < giveUp && !stop_) {
        // A peer that has sent something and then pauses has sent all it will.
        if (!Readable(connection, request.empty() ? pollMs : quietMs)) {
            if (!request.empty()) {
                break;
            }
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(n));
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    SendAll(connection, reply.bytes);
    switch (reply.then) {
    case ScriptedReply::Then::Close:
        ::close(connection);
        break;
    case ScriptedReply::Then::Reset: {
        // Lingering for no time turns the close into a reset.
        const linger abortive{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        ::close(connection);
        break;
    }
    case ScriptedReply::Then::Hold:
        held_.push_back(connection);
        break;
    }
}

} // namespace quorvik::test
