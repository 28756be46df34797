#include "platform/curl/CurlGlobal.h"

#include <curl/curl.h>

#include <stdexcept>
#include <string>

namespace quorvik::curl {

namespace {
// libcurl's own state is process-wide; this only remembers whether it was started.
bool started = false;
} // namespace

void CurlGlobal::StartOnce() {
    if (started) {
        return;
    }
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
        throw std::runtime_error(std::string("libcurl could not start: ") + curl_easy_strerror(code));
    }
    started = true;
}

CurlGlobal::~CurlGlobal() {
    if (started) {
        curl_global_cleanup();
        started = false;
    }
}

} // namespace quorvik::curl
