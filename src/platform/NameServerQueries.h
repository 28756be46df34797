#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quorvik::platform {

// How long one name server has to answer a question asked of it directly.
inline constexpr std::chrono::milliseconds kNameServerTimeout{5000};

enum class RecordType { A, Aaaa };

// One name server of a zone: its name and the IPv4 address it is asked at.
struct NameServer {
    std::string name;
    std::string address; // dotted quad
};

// The name servers that the system's resolver names for a host's zone: the NS records of the
// host's name or of its nearest parent that has them.
struct ZoneServers {
    std::string zone;                // the name whose NS records were found; empty: none found
    std::vector<NameServer> servers; // those whose name has an IPv4 address, in the order of their names
};

// What one server said when asked directly for a host's records.
struct ServerAnswer {
    // False: no reply within the time-out, or a reply that answers nothing (refused, failed).
    bool answered = false;
    // The records of the type asked for, each address as text; empty when the name has none.
    std::vector<std::string> addresses;
};

// Asks the name servers of a host's zone for its records, off the user-interface thread, one
// question at a time.
class INameServerQueries {
public:
    virtual ~INameServerQueries() = default;
    // Finds the name servers of the host's zone through the system's resolver. `done` runs later on
    // the user-interface thread, never inside the call.
    virtual void FindZoneServers(std::string host, std::function<void(ZoneServers)> done) = 0;
    // Asks `server` itself, without recursion and past every cache, for the host's records of
    // `type`, within kNameServerTimeout. `done` runs later on the user-interface thread.
    virtual void Ask(NameServer server, std::string host, RecordType type, std::function<void(ServerAnswer)> done) = 0;
    // The question under way, if any, has its `done` never run. Call on the user-interface thread.
    virtual void Cancel() = 0;
};

} // namespace quorvik::platform
