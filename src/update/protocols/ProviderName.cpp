#include "update/protocols/ProviderName.h"

#include "platform/AsciiText.h"
#include "update/protocols/Presets.h"

#include <array>
#include <utility>

namespace quorvik {

namespace {

// The protocols of the protocol table under their users' names; a preset is named by its own value.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kNames{{
    {"dyndns2", "dyndns2"},
    {"duckdns", "DuckDNS"},
    {"freedns", "FreeDNS"},
    {"cloudflare", "Cloudflare"},
    {"custom", "custom URL"},
}};

} // namespace

std::string ProviderDisplayName(std::string_view protocolValue) {
    for (const auto& [value, name] : kNames) {
        if (ascii::EqualIgnoringCase(value, protocolValue)) {
            return std::string(name);
        }
    }
    for (const Preset& preset : Presets()) {
        if (ascii::EqualIgnoringCase(preset.name, protocolValue)) {
            return std::string(preset.name);
        }
    }
    return {};
}

} // namespace quorvik
