#pragma once

#include <string>
#include <string_view>

namespace quorvik {

// Every byte outside A-Z a-z 0-9 "-" "." "_" "~" as "%" and two upper-case hex digits, so that a
// value can neither add query keys nor break the request line. Other values pass unchanged. Every
// protocol that puts a value into a URL encodes it so.
std::string PercentEncode(std::string_view value);

} // namespace quorvik
