#pragma once

#include "platform/HostAddresses.h"
#include "platform/SteadyClock.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvik {

// The machine's IPv6 address as the update cycle keeps it. The system's list of every address is
// read at the first tick, at the tick after an interface change that the system told of, when the
// connection type changed, and once a minute besides: a router's renewal of the lifetimes may
// change the choice without a notice, and Wine gives none. In between the last reading stands, so
// that an idle tick costs no list of every address.
class CurrentIpv6Reading {
public:
    static constexpr std::chrono::seconds kReadAgainAfter{60};

    CurrentIpv6Reading(platform::IHostAddresses& host, const platform::ISteadyClock& clock)
        : host_(host), clock_(clock) {}

    // The address for this tick (empty when there is none), read afresh when it is due.
    const std::string& AtTick(std::uint8_t connectionType);
    void InterfacesChanged() { changed_ = true; }
    int Readings() const { return readings_; }

private:
    platform::IHostAddresses& host_;
    const platform::ISteadyClock& clock_;
    std::optional<std::chrono::milliseconds> lastRead_;
    std::uint8_t connectionType_ = 0;
    bool changed_ = false;
    int readings_ = 0;
    std::string address_;
};

} // namespace quorvik
