#include "platform/NameServerCalls.h"

#include <algorithm>

namespace quorvik::platform {

ZoneServers FindZoneServersWith(INameServerCalls& calls, const std::string& host) {
    std::string name = host;
    while (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    // A top-level domain's servers do not hold the host's records: the walk stops above them.
    while (name.find('.') != std::string::npos) {
        const INameServerCalls::NsRecords records = calls.NsRecordsOf(name);
        if (records.found == INameServerCalls::Found::Failed) {
            return {}; // the resolver could not tell: looked for again at the next look
        }
        if (records.found == INameServerCalls::Found::Records && !records.names.empty()) {
            // In the order of their names, which the resolver hands out in any order, so that the
            // servers stand in the same order look after look.
            std::vector<std::string> names = records.names;
            std::sort(names.begin(), names.end());
            names.erase(std::unique(names.begin(), names.end()), names.end());
            ZoneServers zone{name, {}};
            for (const std::string& server : names) {
                if (const std::optional<std::string> address = calls.Ipv4AddressOf(server)) {
                    zone.servers.push_back(NameServer{server, *address});
                }
            }
            return zone;
        }
        name.erase(0, name.find('.') + 1);
    }
    return {};
}

} // namespace quorvik::platform
