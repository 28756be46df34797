#pragma once

#include "app/HostLists.h"

#include <string>
#include <string_view>

namespace quorvik {

// Why Add must not take this name, or empty text when it may. Each host is a section of the settings
// file, whose names match without regard to letter case, so a name refused here would either share
// another host's section (or the program's own "config"), or come back from the file as another name.
// The text may be shown to the user as it is.
std::string HostNameRefusal(std::string_view name, const HostListView& listed);

} // namespace quorvik
