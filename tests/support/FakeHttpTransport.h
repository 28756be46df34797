#pragma once

#include "platform/HttpTransport.h"

#include <functional>
#include <utility>
#include <vector>

namespace quorvik::test {

// Keeps each request and lets the test deliver its reply when it chooses, as the user-interface
// thread would.
class FakeHttpTransport : public platform::IHttpTransport {
public:
    void Get(platform::HttpRequest request, std::function<void(platform::HttpReply)> done) override {
        requests.push_back(std::move(request));
        done_ = std::move(done);
    }
    void Cancel() override {
        ++cancels;
        done_ = nullptr;
    }

    bool Waiting() const { return static_cast<bool>(done_); }
    // Delivers the reply to the request in flight; false when none is.
    bool Reply(platform::HttpReply reply) {
        if (!done_) {
            return false;
        }
        auto done = std::exchange(done_, nullptr);
        done(std::move(reply));
        return true;
    }
    bool Reply(platform::HttpTransportResult result, int status = 0, std::string body = {}) {
        platform::HttpReply reply;
        reply.result = result;
        reply.status = status;
        reply.body = std::move(body);
        return Reply(std::move(reply));
    }

    std::vector<platform::HttpRequest> requests;
    int cancels = 0;

private:
    std::function<void(platform::HttpReply)> done_;
};

} // namespace quorvik::test
