#pragma once

#include "update/HttpClient.h"

#include <string>
#include <vector>

namespace quorvik::test {

// Records the client's events in the words of the transport cases: "Success:" with the body the
// client kept, else the event's name. Both must outlive the client's exchanges.
inline void RecordEvents(THttpClient& http, std::vector<std::string>& events) {
    http.OnSuccess = [&events](const HttpClientReply& reply) { events.push_back("Success:" + reply.body); };
    http.OnFailure = [&events](const HttpClientReply&) { events.push_back("Failure"); };
    http.OnAuthenticationNeeded = [&events](const HttpClientReply&) { events.push_back("AuthenticationNeeded"); };
    http.OnConnectionFailed = [&events](const HttpClientReply&) { events.push_back("ConnectionFailed"); };
    http.OnInvalidHost = [&events](const HttpClientReply&) { events.push_back("InvalidHost"); };
}

} // namespace quorvik::test
