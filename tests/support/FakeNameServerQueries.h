#pragma once

#include "platform/NameServerQueries.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorvik::test {

// Keeps the one question under way and lets the test answer it when it chooses, as the
// user-interface thread would; records every question with the virtual time it was asked at.
class FakeNameServerQueries : public platform::INameServerQueries {
public:
    struct Question {
        std::int64_t atMs = 0;
        std::string host;
        std::string server; // the server's name; empty: the zone's servers were looked for
        platform::RecordType type = platform::RecordType::A;
    };

    // The virtual time that each question is recorded with.
    std::function<std::int64_t()> now = [] { return std::int64_t{0}; };

    void FindZoneServers(std::string host, std::function<void(platform::ZoneServers)> done) override {
        questions.push_back({now(), std::move(host), {}, platform::RecordType::A});
        zoneDone_ = std::move(done);
    }
    void Ask(platform::NameServer server, std::string host, platform::RecordType type,
             std::function<void(platform::ServerAnswer)> done) override {
        questions.push_back({now(), std::move(host), std::move(server.name), type});
        answerDone_ = std::move(done);
    }
    void Cancel() override {
        ++cancels;
        zoneDone_ = nullptr;
        answerDone_ = nullptr;
    }

    bool Waiting() const { return zoneDone_ || answerDone_; }
    // Answers the question under way: a zone look-up with `zone`, a server's question with what
    // `answerOf` gives for that server. False when none is under way.
    bool AnswerWith(const platform::ZoneServers& zone,
                    const std::function<platform::ServerAnswer(const std::string& server)>& answerOf) {
        if (auto done = std::exchange(zoneDone_, nullptr)) {
            done(zone);
            return true;
        }
        if (auto done = std::exchange(answerDone_, nullptr)) {
            done(answerOf(questions.back().server));
            return true;
        }
        return false;
    }

    std::vector<Question> questions;
    int cancels = 0;

private:
    std::function<void(platform::ZoneServers)> zoneDone_;
    std::function<void(platform::ServerAnswer)> answerDone_;
};

} // namespace quorvik::test
