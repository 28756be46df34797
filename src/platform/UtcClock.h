#pragma once

#include <chrono>

namespace quorvik::platform {

// The wall clock in UTC, for times that a server writes into its reply (an HTTP date).
class IUtcClock {
public:
    virtual ~IUtcClock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual std::chrono::seconds SinceEpoch() const = 0;
};

// The system's clock, the same on every platform.
class SystemUtcClock final : public IUtcClock {
public:
    std::chrono::seconds SinceEpoch() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    }
};

} // namespace quorvik::platform
