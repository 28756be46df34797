#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvik::test {

// What the server does on one connection once the request has arrived, its header and the body
// that its Content-Length announces (or the peer has sent something and paused, or sent nothing
// for a while): send `bytes`, all at once or one byte per `drip` interval, then close, reset or
// hold the connection open until the peer goes. A held reply waits until the test releases it (at
// most kHeldFor), so that the test can look at the client while its request is in flight.
struct ScriptedReply {
    enum class Then { Close, Reset, Hold };
    std::string bytes;
    Then then = Then::Close;
    std::chrono::milliseconds drip{0};
    bool held = false;

    static constexpr std::chrono::seconds kHeldFor{20};

    // "HTTP/1.0 <status> <reason>", the header lines given, an empty line and the body.
    static ScriptedReply Http(int status, const std::string& reason, const std::string& body,
                              const std::vector<std::string>& headerLines = {});
};

// The one loopback HTTP server of the tests, on BSD sockets or Windows Sockets: in the test program itself, or as
// the program scripted_http_service for the scripts (ScriptedHttpService.cpp). It records the raw bytes of every
// request and serves each connection by its script: the n-th connection gets the n-th reply, every later one the
// last. Each connection is served on a thread of its own, so that one that drips or hangs does not hold up the next.
// A refusing server is bound but does not listen, so that connecting is refused, until Listen() is called. Port 0
// takes any free port; the address must be a loopback one (127.0.0.0/8), so that no test serves beyond the machine.
class ScriptedHttpServer {
public:
    enum class Start { Listening, Refusing };
    // Told of each request as it arrives, on the thread that serves it, before its reply goes out.
    using RequestWatch = std::function<void(const std::string& request)>;

    explicit ScriptedHttpServer(std::vector<ScriptedReply> script, Start start = Start::Listening, int port = 0,
                                const std::string& address = "127.0.0.1", RequestWatch watch = {});
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    void Listen();
    int Port() const { return port_; }
    // "http://<address>:<port>"
    std::string Base() const;
    // The requests so far, in the order in which they arrived.
    std::vector<std::string> Requests() const;
    int Connections() const { return connections_; }
    // From the next connection on, this script, counted afresh; the requests so far are forgotten.
    // For a long-lived server whose replies change (a fuzzer's).
    void Rescript(std::vector<ScriptedReply> script);
    // Lets the n-th reply of the script (counted from 0) go out; a held reply not yet reached
    // goes at once when its connection comes.
    void Release(std::size_t reply);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void AcceptLoop();
    void Serve(int connection, const ScriptedReply& reply, std::size_t index);
    void AwaitRelease(std::size_t index);
    std::string ReadRequest(int connection) const;
    bool Wait(std::chrono::milliseconds interval, int connection) const;
    void JoinFinishedWorkers();

    int listener_ = -1;
    int port_ = 0;
    std::string address_;
    RequestWatch watch_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<ScriptedReply> script_;
    std::size_t served_ = 0;
    std::vector<std::string> requests_;
    std::vector<std::size_t> released_;
    std::condition_variable releases_;
    std::thread acceptor_;
    std::list<Worker> workers_;
};

} // namespace quorvik::test
