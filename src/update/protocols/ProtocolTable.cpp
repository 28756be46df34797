#include "update/protocols/ProtocolTable.h"

#include "platform/AsciiText.h"
#include "update/protocols/BuiltInProtocol.h"
#include "update/protocols/DynDns2Protocol.h"

namespace quorvik {

namespace {

template <typename Protocol> std::unique_ptr<UpdateProtocol> Make() {
    return std::make_unique<Protocol>();
}

struct Row {
    std::string_view name; // the "protocol" value that picks it
    std::unique_ptr<UpdateProtocol> (*make)();
};

// A new protocol is a unit of this folder and a row here.
constexpr Row kRows[] = {
    {"", Make<BuiltInProtocol>},
    {"dyndns2", Make<DynDns2Protocol>},
};

} // namespace

ProtocolTable::ProtocolTable() {
    entries_.reserve(std::size(kRows));
    for (const Row& row : kRows) {
        entries_.push_back(Entry{row.name, row.make()});
    }
}

UpdateProtocol& ProtocolTable::For(std::string_view value) {
    for (const Entry& entry : entries_) {
        if (ascii::EqualIgnoringCase(entry.name, value)) {
            return *entry.protocol;
        }
    }
    return *entries_.front().protocol;
}

} // namespace quorvik
