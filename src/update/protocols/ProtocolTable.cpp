#include "update/protocols/ProtocolTable.h"

#include "platform/AsciiText.h"
#include "update/protocols/BuiltInProtocol.h"
#include "update/protocols/CloudflareProtocol.h"
#include "update/protocols/CustomProtocol.h"
#include "update/protocols/DuckDnsProtocol.h"
#include "update/protocols/DynDns2Protocol.h"
#include "update/protocols/FreeDnsProtocol.h"
#include "update/protocols/Presets.h"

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
    // Providers whose token travels in the URL.
    {"duckdns", Make<DuckDnsProtocol>},
    {"freedns", Make<FreeDnsProtocol>},
    {"cloudflare", Make<CloudflareProtocol>},
    {"custom", Make<CustomProtocol>},
};

// A preset is a row of the protocol it speaks, with the preset's data.
std::unique_ptr<UpdateProtocol> MakePreset(const Preset& preset) {
    if (preset.protocol == "dyndns2") {
        return std::make_unique<DynDns2Protocol>(preset);
    }
    return nullptr;
}

} // namespace

ProtocolTable::ProtocolTable() {
    protocols_.reserve(std::size(kRows) + Presets().size());
    for (const Row& row : kRows) {
        protocols_.emplace_back(std::string(row.name), row.make());
    }
    for (const Preset& preset : Presets()) {
        if (std::unique_ptr<UpdateProtocol> protocol = MakePreset(preset)) {
            protocols_.emplace_back(std::string(preset.name), std::move(protocol));
        }
    }
}

ProtocolTable::ProtocolTable(std::vector<Named> protocols) : protocols_(std::move(protocols)) {}

UpdateProtocol& ProtocolTable::For(std::string_view value) {
    for (const auto& [name, protocol] : protocols_) {
        if (ascii::EqualIgnoringCase(name, value)) {
            return *protocol;
        }
    }
    return *protocols_.front().second;
}

bool ProtocolTable::NamesProvider(std::string_view value) {
    return &For(value) != protocols_.front().second.get();
}

} // namespace quorvik
