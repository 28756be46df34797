#pragma once

#include "platform/SecondBeat.h"

#include <QElapsedTimer>
#include <QTimer>

namespace quorvik::qt {

class QtTimer;

// The program's one-second beat (platform/SecondBeat.h) on one Qt timer: every one-second timer
// ticks at it, so that they wake the program once a second together.
class QtSecondBeat {
public:
    static constexpr int kInterval = platform::SecondBeat::kInterval;

    QtSecondBeat();
    QtSecondBeat(const QtSecondBeat&) = delete;
    QtSecondBeat& operator=(const QtSecondBeat&) = delete;

    void Join(QtTimer* member);
    void Leave(QtTimer* member) { beat_.Leave(member); }
    // The member ticks from a second from now on (running), or not at all until asked again.
    void Schedule(QtTimer* member, bool running) { beat_.Schedule(member, running); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    platform::SecondBeat beat_;
};

} // namespace quorvik::qt
