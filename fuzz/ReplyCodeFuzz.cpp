// The reply code against the rule read straight off its description: the whole body is walked,
// markup dropped, the printable bytes kept, and the first four of them are the code.

#include "Check.h"
#include "update/protocols/BuiltInProtocol.h"

#include <string>

namespace {

std::string ReferenceReplyCode(std::string_view body) {
    std::string kept;
    bool insideMarkup = false;
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '<') {
            insideMarkup = true;
        } else if (c == '>') {
            insideMarkup = false;
        } else if (!insideMarkup && byte >= 33 && byte <= 126) {
            kept += c;
        }
    }
    return kept.substr(0, 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(quorvik::ExtractReplyCode(body) == ReferenceReplyCode(body));
    return 0;
}
