#pragma once

#include "update/HttpClient.h"

#include <string>
#include <utility>
#include <vector>

namespace quorvik::test {

// Records the client's events in the words of the transport cases: "Success:" with the body the
// event carried, else the event's name; and the reply that the last event carried, as a handler
// reads it. All must outlive the client's exchanges.
inline void RecordEvents(THttpClient& http, std::vector<std::string>& events, HttpClientReply& lastReply) {
    const auto record = [&events, &lastReply](std::string name) {
        return [&events, &lastReply, name = std::move(name)](const HttpClientReply& reply) {
            events.push_back(name == "Success" ? name + ":" + reply.body : name);
            lastReply = reply;
        };
    };
    http.OnSuccess = record("Success");
    http.OnFailure = record("Failure");
    http.OnAuthenticationNeeded = record("AuthenticationNeeded");
    http.OnConnectionFailed = record("ConnectionFailed");
    http.OnInvalidHost = record("InvalidHost");
}

} // namespace quorvik::test
