#include "app/TfrmQuorvik.h"

#include "settings/SettingsKeys.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik {

void TfrmQuorvik::FollowHandEditedSections() {
    if (SettingsFile->ReadInteger(keys::kConfigSection, keys::kWatch, keys::kOff) != keys::kOn) {
        watchedVersion_.reset();
        return;
    }
    const std::uint64_t version = SettingsFile->Version();
    if (watchedVersion_ == version) {
        return;
    }
    watchedVersion_ = version;
    // How often each name stands in the file and in the lists: start-up lists a name as often as
    // the file holds its section, and so does this.
    std::map<std::string, int, std::less<>> surplus;
    SettingsFile->VisitSections([&](std::string_view name) {
        if (name != keys::kConfigSection) {
            ++surplus[std::string(name)];
        }
    });
    for (int i = 0; i < lstHosts.Count(); ++i) {
        --surplus[std::string(lstHosts.At(i))];
    }
    // Removed by hand: the last entries of that name go. A reply still under way for such a host
    // finds it unlisted and writes nothing, as after Delete.
    for (int i = lstHosts.Count() - 1; i >= 0; --i) {
        const auto found = surplus.find(lstHosts.At(i));
        if (found != surplus.end() && found->second < 0) {
            ++found->second;
            Hosts.RemoveAt(i);
        }
    }
    // Added by hand: listed, and so updated from this tick on like any other host.
    for (auto& [name, count] : surplus) {
        for (; count > 0; --count) {
            Hosts.Add(name);
        }
    }
}

} // namespace quorvik
