#pragma once

namespace quorvik::curl {

// libcurl's process-wide set-up: create one in main before any transport and keep it until the
// last transport is gone. libcurl itself starts only with the first request (StartOnce), since its
// start-up touches megabytes of TLS library pages that a Quorvik whose hosts are all up to date
// never needs.
class CurlGlobal {
public:
    CurlGlobal() = default;
    ~CurlGlobal();
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;

    // Starts libcurl once per process; later calls do nothing. Call before a request is made, from
    // the thread that owns the transports (libcurl's start is not safe to race).
    static void StartOnce();
};

} // namespace quorvik::curl
