#pragma once

namespace quorvik::curl {

// libcurl's process-wide set-up: create one in main before any transport, keep it until the last
// transport is gone.
class CurlGlobal {
public:
    CurlGlobal();
    ~CurlGlobal();
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
};

} // namespace quorvik::curl
