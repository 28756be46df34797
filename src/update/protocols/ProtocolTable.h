#pragma once

#include "update/UpdateProtocol.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvik {

// Every protocol, by the value of a host's "protocol" key: one of each for the run, since a
// protocol may keep what it learnt of a host (the notes it gave already).
class ProtocolTable {
public:
    using Named = std::pair<std::string, std::unique_ptr<UpdateProtocol>>;

    // Every protocol of this build.
    ProtocolTable();
    // Just these, the first also for every value that names none: for a test's own protocol.
    explicit ProtocolTable(std::vector<Named> protocols);

    // The protocol that `value` names, in any letter case; the built-in one when it is empty or
    // names none, so that a value that this build does not know sends what it always sent.
    UpdateProtocol& For(std::string_view value);
    // Whether `value` names a protocol other than the built-in one.
    bool NamesProvider(std::string_view value);

private:
    std::vector<Named> protocols_; // the built-in one first
};

} // namespace quorvik
