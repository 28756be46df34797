#pragma once

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvik::test {

// What the server does on one connection once the request's header has arrived (or the peer has
// sent something and paused, or sent nothing for a while): send `bytes`, all at once or one byte
// per `drip` interval, then close, reset or hold the connection open until the peer goes.
struct ScriptedReply {
    enum class Then { Close, Reset, Hold };
    std::string bytes;
    Then then = Then::Close;
    std::chrono::milliseconds drip{0};

    // "HTTP/1.0 <status> <reason>", the header lines given, an empty line and the body.
    static ScriptedReply Http(int status, const std::string& reason, const std::string& body,
                              const std::vector<std::string>& headerLines = {});
};

// An HTTP server on 127.0.0.1 for tests, on BSD sockets or Windows Sockets. It records the raw bytes of every request
// and serves each connection by its script: the n-th connection gets the n-th reply, every later one the last. Each
// connection is served on a thread of its own, so that one that drips or hangs does not hold up the next. A refusing
// server is bound but does not listen, so that connecting is refused, until Listen() is called. Port 0 takes any free
// port.
class ScriptedHttpServer {
public:
    enum class Start { Listening, Refusing };
    explicit ScriptedHttpServer(std::vector<ScriptedReply> script, Start start = Start::Listening, int port = 0);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    void Listen();
    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string Base() const;
    // The requests so far, in the order in which they arrived.
    std::vector<std::string> Requests() const;
    int Connections() const { return connections_; }
    // From the next connection on, this script, counted afresh; the requests so far are forgotten.
    // For a long-lived server whose replies change (a fuzzer's).
    void Rescript(std::vector<ScriptedReply> script);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void AcceptLoop();
    void Serve(int connection, const ScriptedReply& reply);
    std::string ReadRequest(int connection) const;
    bool Wait(std::chrono::milliseconds interval, int connection) const;
    void JoinFinishedWorkers();

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<ScriptedReply> script_;
    std::size_t served_ = 0;
    std::vector<std::string> requests_;
    std::thread acceptor_;
    std::list<Worker> workers_;
};

} // namespace quorvik::test
