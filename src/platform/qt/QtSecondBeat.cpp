#include "platform/qt/QtSecondBeat.h"

#include "platform/qt/QtTimer.h"

namespace quorvik::qt {

QtSecondBeat::QtSecondBeat()
    : beat_([this] { return static_cast<std::int64_t>(clock_.elapsed()); },
            [this](bool run) {
                if (run) {
                    timer_.start();
                } else {
                    timer_.stop();
                }
            }) {
    // Precise, so that the beat keeps to whole seconds and never comes early.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kInterval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { beat_.Beat(); });
    clock_.start();
}

void QtSecondBeat::Join(QtTimer* member) {
    beat_.Join(member, [member] { member->Tick(); });
}

} // namespace quorvik::qt
