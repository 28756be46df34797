#pragma once

#include "platform/NameServerQueries.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvik::platform {

// The system's own name-service calls that the name-server questions are made of. Each blocks until
// it has its answer; they run on threads of their own, several at a time where a question left
// behind by a cancel is still under way.
class INameServerCalls {
public:
    enum class Found { Records, NoRecords, Failed };
    struct NsRecords {
        Found found = Found::Failed; // NoRecords: the name has none, or does not exist
        std::vector<std::string> names;
    };

    virtual ~INameServerCalls() = default;
    // The NS records of `name` through the system's resolver.
    virtual NsRecords NsRecordsOf(const std::string& name) = 0;
    // An IPv4 address of `name` through the system's resolver; none when it has none.
    virtual std::optional<std::string> Ipv4AddressOf(const std::string& name) = 0;
    // Asks `server` itself, without recursion and past every cache, within kNameServerTimeout.
    virtual ServerAnswer AskDirectly(const NameServer& server, const std::string& host, RecordType type) = 0;
};

// The name servers of the host's zone: the NS records of the host's name or of its nearest parent
// that has them (a name of one label is not asked), each server with its IPv4 address, in the
// order of their names.
ZoneServers FindZoneServersWith(INameServerCalls& calls, const std::string& host);

} // namespace quorvik::platform
