#include "platform/qt/QtSecondBeat.h"

#include "platform/qt/QtTimer.h"

#include <algorithm>

namespace quorvik::qt {

namespace {

// A member enabled this close before a second is up counts as due at that beat: the beat itself
// may come a little early or late, and members enabled in the same pass of the event loop belong
// together.
constexpr qint64 kSlackMs = 50;

} // namespace

QtSecondBeat::QtSecondBeat() {
    // Precise, so that the beat keeps to whole seconds and never comes early.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kInterval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Beat(); });
    clock_.start();
}

QtSecondBeat::Member* QtSecondBeat::Find(QtTimer* member) {
    const auto found =
        std::find_if(members_.begin(), members_.end(), [member](const Member& m) { return m.timer == member; });
    return found == members_.end() ? nullptr : &*found;
}

void QtSecondBeat::Join(QtTimer* member) {
    members_.push_back({member});
}

void QtSecondBeat::Leave(QtTimer* member) {
    if (Member* entry = Find(member)) {
        entry->timer = nullptr;
        entry->running = false;
    }
    if (!beating_) {
        std::erase_if(members_, [](const Member& m) { return m.timer == nullptr; });
    }
    if (!AnyRunning()) {
        timer_.stop();
    }
}

void QtSecondBeat::Schedule(QtTimer* member, bool running) {
    Member* entry = Find(member);
    if (!entry) {
        return;
    }
    entry->running = running;
    entry->dueMs = clock_.elapsed() + kInterval - kSlackMs;
    if (running && !timer_.isActive()) {
        timer_.start(); // the first member alone keeps its exact second
    } else if (!AnyRunning()) {
        timer_.stop();
    }
}

bool QtSecondBeat::AnyRunning() const {
    return std::any_of(members_.begin(), members_.end(), [](const Member& m) { return m.running; });
}

void QtSecondBeat::Beat() {
    const qint64 now = clock_.elapsed();
    beating_ = true;
    // By index: a tick may add members (a new timer) or take them away (a destroyed one).
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].timer == nullptr || !members_[i].running || now < members_[i].dueMs) {
            continue;
        }
        // Due at every beat from now on: a beat that came late (a busy machine) must not make the
        // next one, on time, look early.
        members_[i].dueMs = 0;
        members_[i].timer->Tick();
    }
    beating_ = false;
    std::erase_if(members_, [](const Member& m) { return m.timer == nullptr; });
    if (!AnyRunning()) {
        timer_.stop();
    }
}

} // namespace quorvik::qt
