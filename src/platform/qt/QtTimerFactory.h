#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Timer.h"
#include "platform/qt/QtSecondBeat.h"

namespace quorvik::qt {

// Its one-second timers share one beat, so that they wake the program once a second together, in
// the order they were made; the factory must outlive its timers.
class QtTimerFactory : public platform::ITimerFactory {
public:
    explicit QtTimerFactory(const platform::ExceptionGuard& guard) : guard_(guard) {}
    // Interval 1000 ms, enabled, no handler; call on the user-interface thread.
    std::unique_ptr<platform::ITimer> CreateTimer() override;

private:
    const platform::ExceptionGuard& guard_;
    QtSecondBeat beat_;
};

} // namespace quorvik::qt
