#include "platform/qt/QtTimer.h"

namespace quorvik::qt {

QtTimer::QtTimer(const platform::ExceptionGuard& guard, QtSecondBeat* beat) : guard_(guard), beat_(beat) {
    // Precise, so that a timer keeps to its interval like the framework's timers.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    if (beat_) {
        beat_->Join(this);
    }
    Restart();
}

QtTimer::~QtTimer() {
    if (beat_) {
        beat_->Leave(this);
    }
}

void QtTimer::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    Restart();
}

void QtTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void QtTimer::Restart() {
    const bool onBeat = beat_ && interval_ == QtSecondBeat::kInterval;
    if (beat_) {
        beat_->Schedule(this, onBeat && enabled_);
    }
    // A zero-interval QTimer would fire on every pass of the event loop.
    if (enabled_ && interval_ > 0 && !onBeat) {
        timer_.start(interval_);
    } else {
        timer_.stop();
    }
}

void QtTimer::Tick() const {
    // A copy, so that a handler that replaces itself runs to its end.
    const std::function<void()> handler = handler_;
    guard_.Run(handler);
}

} // namespace quorvik::qt
