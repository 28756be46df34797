#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/TimerState.h"
#include "platform/qt/QtSecondBeat.h"

#include <QTimer>

namespace quorvik::qt {

// A repeating timer on the user-interface thread: enabling it or setting its interval starts the
// count afresh. Given a beat, it ticks on that beat while its interval is one second (see
// QtSecondBeat).
class QtTimer : public platform::TimerState {
public:
    explicit QtTimer(const platform::ExceptionGuard& guard, QtSecondBeat* beat = nullptr);
    ~QtTimer() override;
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

private:
    void Apply() override;

    QtSecondBeat* beat_;
    QTimer timer_;
};

} // namespace quorvik::qt
