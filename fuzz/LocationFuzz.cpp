// A redirect's Location header, whatever it holds, resolves to nothing or to a URL that a request
// line and a Host line can carry, and that reads back as the same URL.

#include "Check.h"
#include "http/HttpUrl.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

using quorvik::HttpUrl;

bool Carriable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; });
}

void CheckUrl(const HttpUrl& url) {
    FUZZ_CHECK(url.scheme == "http" || url.scheme == "https");
    FUZZ_CHECK(!url.host.empty() && Carriable(url.host));
    FUZZ_CHECK(url.host.find_first_of("@/?#") == std::string::npos);
    FUZZ_CHECK(std::all_of(url.port.begin(), url.port.end(), [](unsigned char c) { return std::isdigit(c); }));
    FUZZ_CHECK(url.pathAndQuery.starts_with("/") && Carriable(url.pathAndQuery));
    FUZZ_CHECK(url.pathAndQuery.find('#') == std::string::npos);

    const auto again = quorvik::ParseHttpUrl(url.Text());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->scheme == url.scheme && again->host == url.host && again->port == url.port &&
               again->pathAndQuery == url.pathAndQuery);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string baseText = input.ConsumeRandomLengthString(96);
    const std::string location = input.ConsumeRemainingBytesAsString();

    auto base = quorvik::ParseHttpUrl(baseText);
    if (base) {
        CheckUrl(*base);
    } else {
        base = quorvik::ParseHttpUrl("http://update.fuzz.test:8080/cgi-bin/cgi_updateip.exe?username=a");
    }
    if (const auto target = quorvik::ResolveLocation(*base, location)) {
        CheckUrl(*target);
    }
    return 0;
}
