#pragma once

#include "platform/Timer.h"
#include "platform/qt/ExceptionGuard.h"

namespace quorvik::qt {

class QtTimerFactory : public platform::ITimerFactory {
public:
    explicit QtTimerFactory(const ExceptionGuard& guard) : guard_(guard) {}
    // Interval 1000 ms, enabled, no handler; call on the user-interface thread.
    std::unique_ptr<platform::ITimer> CreateTimer() override;

private:
    const ExceptionGuard& guard_;
};

} // namespace quorvik::qt
