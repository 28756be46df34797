#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <vector>

namespace quorvik::qt {

class QtTimer;

// One wake-up a second for every one-second timer of the program: the members tick together, in
// the order they joined, on one Qt timer, rather than each at its own moment. A member enabled
// between two beats ticks first at the beat that falls a full second or more after it was enabled
// (within a few hundredths): never early, at most a second late.
class QtSecondBeat {
public:
    static constexpr int kInterval = 1000;

    QtSecondBeat();
    QtSecondBeat(const QtSecondBeat&) = delete;
    QtSecondBeat& operator=(const QtSecondBeat&) = delete;

    void Join(QtTimer* member);
    void Leave(QtTimer* member);
    // The member ticks from a second from now on (running), or not at all until asked again.
    void Schedule(QtTimer* member, bool running);

private:
    struct Member {
        QtTimer* timer;
        bool running = false;
        qint64 dueMs = 0;
    };
    void Beat();
    Member* Find(QtTimer* member);
    bool AnyRunning() const;

    QTimer timer_;
    QElapsedTimer clock_;
    std::vector<Member> members_; // in joining order; an entry whose timer left is null until the beat ends
    bool beating_ = false;
};

} // namespace quorvik::qt
