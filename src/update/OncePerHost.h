#pragma once

#include <set>
#include <string>
#include <string_view>

namespace quorvik {

// Which hosts a note on the Debug page was given for in this run: a note about how a host is set
// up says nothing new at its next attempt, and repeated at every one it would bury the outcomes.
class OncePerHost {
public:
    // True the first time it is asked for `host`, in whatever letter case, and false after that.
    bool First(std::string_view host);

private:
    std::set<std::string, std::less<>> noted_;
};

} // namespace quorvik
