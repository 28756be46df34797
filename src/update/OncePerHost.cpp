#include "update/OncePerHost.h"

#include "platform/AsciiText.h"

namespace quorvik {

bool OncePerHost::First(std::string_view host) {
    // Section names match in any letter case, so "Home" and "home" are one host.
    return noted_.insert(ascii::ToLower(host)).second;
}

} // namespace quorvik
