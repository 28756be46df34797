#include "platform/qt/QtTimer.h"

namespace quorvik::qt {

QtTimer::QtTimer(const ExceptionGuard& guard) : guard_(guard) {
    // Precise, so that three one-second timers keep to their seconds like the framework's timers.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    Restart();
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
    // A zero-interval QTimer would fire on every pass of the event loop.
    if (enabled_ && interval_ > 0) {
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
