#pragma once

#include <chrono>

namespace quorvik::platform {

// Time that only goes forward, whatever the wall clock does, for waits of minutes and hours.
class ISteadyClock {
public:
    virtual ~ISteadyClock() = default;
    virtual std::chrono::milliseconds Now() const = 0;
};

// The system's steady clock, the same on every platform.
class SystemSteadyClock final : public ISteadyClock {
public:
    std::chrono::milliseconds Now() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

} // namespace quorvik::platform
