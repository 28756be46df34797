#pragma once

#include <cstdint>

namespace quorvik::platform {

// The pictures Quorvik draws. The value doubles as the icon handle that the tray record carries,
// so it must stay a small nonzero number for every real picture (0 is the empty icon).
enum class Picture : std::uint32_t {
    None = 0,
    TrafficLightUnlit = 1,
    TrafficLightRed = 2,
    TrafficLightYellow = 3,
    TrafficLightGreen = 4,
};

} // namespace quorvik::platform
