#pragma once

#include "update/UpdateProtocol.h"

#include <memory>
#include <string_view>
#include <vector>

namespace quorvik {

// Every protocol, by the value of a host's "protocol" key: one of each for the run, since a
// protocol may keep what it learnt of a host (the notes it gave already).
class ProtocolTable {
public:
    ProtocolTable();
    ProtocolTable(const ProtocolTable&) = delete;
    ProtocolTable& operator=(const ProtocolTable&) = delete;

    // The protocol that `value` names, in any letter case; the built-in one when it is empty or
    // names none, so that a value that this build does not know sends what it always sent.
    UpdateProtocol& For(std::string_view value);

private:
    struct Entry {
        std::string_view name;
        std::unique_ptr<UpdateProtocol> protocol;
    };
    std::vector<Entry> entries_; // the built-in one first
};

} // namespace quorvik
