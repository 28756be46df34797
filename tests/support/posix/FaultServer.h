#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace quorvik::test {

// What the server does on one connection once the request has arrived.
struct Behaviour {
    enum class Then { Close, Reset, Hold };
    std::string bytes;
    Then then = Then::Close;
    // Zero: all bytes at once. Otherwise one byte per interval, until the peer goes.
    std::chrono::milliseconds drip{0};

    static Behaviour Http(int status, const std::string& reason, const std::string& body,
                          const std::vector<std::string>& headerLines = {});
};

// An update service on 127.0.0.1 that misbehaves to order: the n-th connection gets the n-th
// behaviour, every later one the last. Each connection is served on a thread of its own, so that
// one that drips or hangs does not hold up the next. A refusing server is bound but does not
// listen, so that connecting is refused, until Listen() is called. Port 0 takes any free port.
class FaultServer {
public:
    enum class Start { Listening, Refusing };
    explicit FaultServer(std::vector<Behaviour> script, Start start = Start::Listening, int port = 0);
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    void Listen();
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Connections() const { return connections_; }

private:
    void AcceptLoop();
    void Serve(int connection, const Behaviour& behaviour);
    bool Wait(std::chrono::milliseconds interval, int connection);

    std::vector<Behaviour> script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

} // namespace quorvik::test
