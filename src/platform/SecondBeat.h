#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace quorvik::platform {

// One wake-up a second for every one-second timer of the program: the members tick together, in
// the order they joined, at the beats of one system timer, rather than each at its own moment. A
// member scheduled between two beats ticks first at the beat that falls a full second or more after
// it was scheduled (within a few hundredths): never early, at most a second late. A backend gives
// the clock and the switch of its system's one-second timer, and calls Beat() at each of its ticks.
class SecondBeat {
public:
    static constexpr int kInterval = 1000;
    using Clock = std::function<std::int64_t()>; // milliseconds, never going back
    using Switch = std::function<void(bool run)>;

    SecondBeat(Clock now, Switch systemTimer) : now_(std::move(now)), systemTimer_(std::move(systemTimer)) {}
    SecondBeat(const SecondBeat&) = delete;
    SecondBeat& operator=(const SecondBeat&) = delete;

    void Join(const void* member, std::function<void()> tick) { members_.push_back({member, std::move(tick)}); }

    void Leave(const void* member) {
        if (Member* entry = Find(member)) {
            entry->key = nullptr;
            entry->running = false;
        }
        if (!beating_) {
            std::erase_if(members_, [](const Member& m) { return m.key == nullptr; });
        }
        Stop();
    }

    // The member ticks from a second from now on (running), or not at all until asked again.
    void Schedule(const void* member, bool running) {
        Member* entry = Find(member);
        if (!entry) {
            return;
        }
        entry->running = running;
        entry->dueMs = now_() + kInterval - kSlackMs;
        if (running && !systemRunning_) {
            systemRunning_ = true;
            systemTimer_(true); // the first member alone keeps its exact second
        } else {
            Stop();
        }
    }

    void Beat() {
        const std::int64_t now = now_();
        beating_ = true;
        // By index: a tick may add members (a new timer) or take them away (a destroyed one).
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (members_[i].key == nullptr || !members_[i].running || now < members_[i].dueMs) {
                continue;
            }
            // Due at every beat from now on: a beat that came late (a busy machine) must not make
            // the next one, on time, look early.
            members_[i].dueMs = 0;
            const std::function<void()> tick = members_[i].tick;
            tick();
        }
        beating_ = false;
        std::erase_if(members_, [](const Member& m) { return m.key == nullptr; });
        Stop();
    }

private:
    // A member scheduled this close before a second is up counts as due at that beat: the beat
    // itself may come a little early or late, and members scheduled in the same pass of the message
    // loop belong together.
    static constexpr std::int64_t kSlackMs = 50;

    struct Member {
        const void* key;
        std::function<void()> tick;
        bool running = false;
        std::int64_t dueMs = 0;
    };

    Member* Find(const void* member) {
        const auto found =
            std::find_if(members_.begin(), members_.end(), [member](const Member& m) { return m.key == member; });
        return found == members_.end() ? nullptr : &*found;
    }

    // Stops the system's timer once no member runs.
    void Stop() {
        if (systemRunning_ &&
            std::none_of(members_.begin(), members_.end(), [](const Member& m) { return m.running; })) {
            systemRunning_ = false;
            systemTimer_(false);
        }
    }

    Clock now_;
    Switch systemTimer_;
    std::vector<Member> members_; // in joining order; an entry whose member left is null until the beat ends
    bool beating_ = false;
    bool systemRunning_ = false;
};

} // namespace quorvik::platform
