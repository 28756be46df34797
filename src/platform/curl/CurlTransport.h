#pragma once

#include "platform/HttpTransport.h"
#include "platform/MainThread.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace quorvik::curl {

struct CurlTransportOptions {
    // Host names answered here instead of by the system's resolver: a name mapped to an address
    // connects to that address, a name mapped to nothing does not resolve, at once. Empty in the program.
    std::map<std::string, std::optional<std::string>> fixedHosts;
};

// Runs each request with libcurl on a worker thread of its own and posts the reply back to the
// user-interface thread. Destroying it or cancelling stops the worker within a fraction of a second,
// whatever the network does.
class CurlTransport : public platform::IHttpTransport {
public:
    explicit CurlTransport(platform::IMainThread& mainThread, CurlTransportOptions options = {});
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void Get(platform::HttpRequest request, std::function<void(platform::HttpReply)> done) override;
    void Cancel() override;

private:
    struct Pending;
    void StopWorker();

    platform::IMainThread& mainThread_;
    CurlTransportOptions options_;
    std::atomic<bool> abort_{false};
    std::shared_ptr<Pending> pending_;
    std::thread worker_;
};

} // namespace quorvik::curl
