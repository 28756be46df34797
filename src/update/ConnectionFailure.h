#pragma once

#include "update/HttpClient.h"

#include <string>

namespace quorvik {

// What a failed connection is called on the Debug page: "Connection Failed" for a server that
// could not be reached, or, when the server's certificate was refused, "Certificate Not Trusted: "
// and why, so that a user tells a service that is down from one that must mend its certificate.
std::string ConnectionFailureWords(const HttpClientReply& reply);

} // namespace quorvik
