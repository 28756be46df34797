#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Timer.h"
#include "platform/qt/QtSecondBeat.h"

#include <QTimer>

namespace quorvik::qt {

// A repeating timer on the user-interface thread with the framework's rules: enabling it or
// setting its interval starts the count afresh, and an interval of 0 (or less) never ticks. Given a
// beat, it ticks on that beat while its interval is one second (see QtSecondBeat).
class QtTimer : public platform::ITimer {
public:
    explicit QtTimer(const platform::ExceptionGuard& guard, QtSecondBeat* beat = nullptr);
    ~QtTimer() override;
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void SetInterval(int milliseconds) override;
    int Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }
    void SetOnTimer(std::function<void()> handler) override { handler_ = std::move(handler); }

    // One tick, as the beat gives it.
    void Fire() const { Tick(); }

private:
    void Restart();
    void Tick() const;

    const platform::ExceptionGuard& guard_;
    QtSecondBeat* beat_;
    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = true;
    std::function<void()> handler_;
};

} // namespace quorvik::qt
