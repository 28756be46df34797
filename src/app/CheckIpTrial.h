#pragma once

#include "platform/HttpTransport.h"
#include "update/HttpClient.h"

#include <functional>
#include <string>

namespace quorvik {

// The Settings dialog's trial of a check-IP service: one ask of the service the user picked, on
// the connection that the updates and the cycle's own asks share, so that it is sent only while
// neither is under way (the window calls Send when the connection is free). It keeps no address
// and writes nothing: what it found goes to the dialog alone, in words.
class CheckIpTrial {
public:
    // Hears what happens: that the ask waits or is on its way, then its outcome, `finished` true.
    using Told = std::function<void(const std::string& words, bool finished)>;

    CheckIpTrial(platform::IHttpTransport& transport, HttpClientTimeouts timeouts);

    // Queues an ask of `url` in place of any queued or running one, for the IPv4 address or, with
    // `ipv6`, the IPv6 one; an address that cannot be asked is told at once.
    void Ask(const std::string& url, Told told, bool ipv6 = false);
    bool Waiting() const { return waiting_; }
    bool Busy() const { return http_.Busy(); }
    // Sends the queued ask; only while nothing else uses the connection.
    void Send();
    // Takes a running ask off the connection, for an update that cannot wait, and queues it again.
    void GiveWay();
    // Drops the ask, queued or running: `told` hears nothing more.
    void Stop();

private:
    void Tell(const std::string& words);
    void Answered(const HttpClientReply& reply);

    THttpClient http_;
    std::string url_;
    Told told_;
    bool ipv6_ = false;
    bool waiting_ = false;
};

} // namespace quorvik
