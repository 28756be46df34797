#pragma once

#include "platform/MainThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quorvik::test {

// The user-interface thread's queue for tests: work posted from any thread waits until the test
// pumps it on its own thread.
class QueuedMainThread : public platform::IMainThread {
public:
    void Post(std::function<void()> work) override {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        posted_.notify_all();
    }

    // Runs posted work until `done` holds or `limit` has passed; tells whether `done` holds.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(mutex_);
            if (!posted_.wait_until(lock, giveUp, [this] { return !queue_.empty(); })) {
                return done();
            }
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

} // namespace quorvik::test
