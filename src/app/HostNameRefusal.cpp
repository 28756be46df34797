#include "app/HostNameRefusal.h"

#include "platform/AsciiText.h"
#include "settings/SectionNameRoundTrips.h"
#include "settings/SettingsKeys.h"

namespace quorvik {

std::string HostNameRefusal(std::string_view name, const HostListView& listed) {
    // Checked first, and without quoting the name: a line break or another control character would
    // garble the very message that explains the refusal.
    if (ascii::HoldsControl(name)) {
        return "A host name cannot hold line breaks or other control characters.";
    }
    const std::string quoted = "\"" + std::string(name) + "\"";
    if (!SectionNameRoundTrips(name)) {
        return "The settings file cannot keep the name " + quoted +
               " exactly as typed: a host name cannot hold \"]\", nor begin or end with a blank.";
    }
    const std::string lower = ascii::ToLower(name);
    if (lower == keys::kConfigSection) {
        return "The name " + quoted + " is taken by the program's own settings.";
    }
    for (int i = 0; i < listed.Count(); ++i) {
        const std::string_view existing = listed.At(i);
        if (ascii::EqualIgnoringCase(existing, lower)) {
            return "The host \"" + std::string(existing) + "\" is in the list already.";
        }
    }
    return {};
}

} // namespace quorvik
