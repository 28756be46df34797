#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvik::test {

// What the server does on one connection once the request's header has arrived (or the peer
// stopped sending): send `bytes`, then close, reset or hold the connection open.
struct ScriptedReply {
    enum class Then { Close, Reset, Hold };
    std::string bytes;
    Then then = Then::Close;

    // "HTTP/1.0 <status> <reason>", the header lines given, an empty line and the body.
    static ScriptedReply Http(int status, const std::string& reason, const std::string& body,
                              const std::vector<std::string>& headerLines = {});
};

// An HTTP server on 127.0.0.1 for tests, on a thread of its own. It serves one connection at a
// time, records the raw bytes of every request and answers from its script: the n-th connection
// gets the n-th reply, every later one the last reply.
class ScriptedHttpServer {
public:
    explicit ScriptedHttpServer(std::vector<ScriptedReply> script);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string Base() const;
    std::vector<std::string> Requests() const;

private:
    void Serve();
    void Answer(int connection, const ScriptedReply& reply);

    std::vector<ScriptedReply> script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> held_;
    std::thread thread_;
};

} // namespace quorvik::test
