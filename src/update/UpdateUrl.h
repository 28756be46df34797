#pragma once

#include <string>
#include <string_view>

namespace quorvik {

// Every byte outside A-Z a-z 0-9 "-" "." "_" "~" as "%" and two upper-case hex digits, so that a
// value can neither add query keys nor break the request line. Other values pass unchanged.
std::string PercentEncode(std::string_view value);

// The update request's URL: base, path, then "username", "password" and "IPAddress" in this order.
std::string BuildUpdateUrl(std::string_view serviceBase, std::string_view host, std::string_view password,
                           std::string_view address);

} // namespace quorvik
