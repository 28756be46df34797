#include "platform/qt/QtTimer.h"

namespace quorvik::qt {

QtTimer::QtTimer(const platform::ExceptionGuard& guard, QtSecondBeat* beat) : TimerState(guard), beat_(beat) {
    // Precise, so that a timer keeps to its interval and never comes early.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    if (beat_) {
        beat_->Join(this);
    }
    Apply();
}

QtTimer::~QtTimer() {
    if (beat_) {
        beat_->Leave(this);
    }
}

void QtTimer::Apply() {
    const bool onBeat = beat_ && Interval() == QtSecondBeat::kInterval;
    if (beat_) {
        beat_->Schedule(this, onBeat && Enabled());
    }
    if (Running() && !onBeat) {
        timer_.start(Interval());
    } else {
        timer_.stop();
    }
}

} // namespace quorvik::qt
