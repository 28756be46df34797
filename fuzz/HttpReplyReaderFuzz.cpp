// The reading of raw replies off the connection, as the Windows transport does it: whatever bytes
// arrive, in whatever pieces, the reply read is the same, ends in one result, keeps at most the cap
// of body, and stops reading once it says it is complete.

#include "Check.h"
#include "http/HttpReplyReader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace {

using quorvik::HttpReplyReader;
using quorvik::platform::HttpReply;
using quorvik::platform::HttpTransportResult;

bool Same(const HttpReply& a, const HttpReply& b) {
    return a.result == b.result && a.status == b.status && a.hasLocation == b.hasLocation && a.location == b.location &&
           a.body == b.body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t cap = input.ConsumeIntegralInRange<std::size_t>(0, 300);
    std::vector<std::size_t> pieces;
    for (int i = 0; i < 8; ++i) {
        pieces.push_back(input.ConsumeIntegralInRange<std::size_t>(1, 64));
    }
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    HttpReplyReader whole(cap);
    const bool wholeComplete = whole.Take(bytes);
    const HttpReply expected = whole.Reply();

    HttpReplyReader split(cap);
    bool complete = false;
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size() && !complete; ++i) {
        const std::size_t length = pieces[i % pieces.size()];
        complete = split.Take(std::string_view(bytes).substr(at, length));
        at += length;
    }
    const HttpReply reply = split.Reply();
    FUZZ_CHECK(Same(reply, expected));
    FUZZ_CHECK(complete == wholeComplete);
    FUZZ_CHECK(reply.body.size() <= cap);
    if (reply.result == HttpTransportResult::Replied) {
        FUZZ_CHECK(reply.status >= 0 && reply.status <= 999 && (reply.status < 100 || reply.status >= 200));
    } else {
        FUZZ_CHECK(reply.status == 0 && !reply.hasLocation);
        FUZZ_CHECK(reply.result == HttpTransportResult::NotHttp || reply.result == HttpTransportResult::Failed);
    }
    if (reply.result == HttpTransportResult::NotHttp && !reply.body.empty()) {
        FUZZ_CHECK(bytes.starts_with(reply.body));
    }
    // Bytes after completion change nothing.
    split.Take("HTTP/1.0 200 OK\r\n\r\nmore");
    FUZZ_CHECK(!complete || Same(split.Reply(), reply));
    return 0;
}
