#pragma once

#include <string>
#include <string_view>

namespace quorvik {

// The service's reply code: the first four printable characters of the body that stand outside
// markup. Markup does not nest, so one ">" closes however many "<" came before it.
std::string ExtractReplyCode(std::string_view body);

} // namespace quorvik
