#include "update/ReplyCode.h"

namespace quorvik {

std::string ExtractReplyCode(std::string_view body) {
    constexpr std::size_t kCodeLength = 4;
    std::string code;
    bool insideMarkup = false;
    for (const char c : body) {
        if (code.size() == kCodeLength) {
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (c == '<') {
            insideMarkup = true;
        } else if (c == '>') {
            insideMarkup = false;
        } else if (!insideMarkup && byte >= 33 && byte <= 126) {
            code += c;
        }
    }
    return code;
}

} // namespace quorvik
