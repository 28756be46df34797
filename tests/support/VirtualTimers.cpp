#include "support/VirtualTimers.h"

#include <algorithm>
#include <limits>

namespace quorvik::test {

class VirtualTimers::Timer : public platform::ITimer {
public:
    explicit Timer(VirtualTimers& clock) : clock_(clock) {
        clock_.timers_.push_back(this);
        Restart();
    }
    ~Timer() override { std::erase(clock_.timers_, this); }

    void SetInterval(int milliseconds) override {
        interval_ = milliseconds;
        Restart();
    }
    int Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override {
        enabled_ = enabled;
        Restart();
    }
    bool Enabled() const override { return enabled_; }
    void SetOnTimer(std::function<void()> handler) override { handler_ = std::move(handler); }

    bool Due(std::int64_t at) const { return enabled_ && interval_ > 0 && handler_ && next_ <= at; }
    std::int64_t Next() const { return next_; }
    void Fire() {
        next_ += interval_;
        auto handler = handler_;
        handler();
    }

private:
    void Restart() {
        next_ = clock_.now_ + interval_;
        if (clock_.beatPhase_ && interval_ == 1000) {
            const std::int64_t sinceBeat = ((next_ - *clock_.beatPhase_) % 1000 + 1000) % 1000;
            next_ += sinceBeat == 0 ? 0 : 1000 - sinceBeat;
        }
    }

    VirtualTimers& clock_;
    int interval_ = 1000;
    bool enabled_ = true;
    std::int64_t next_ = 0;
    std::function<void()> handler_;
};

std::unique_ptr<platform::ITimer> VirtualTimers::CreateTimer() {
    return std::make_unique<Timer>(*this);
}

int VirtualTimers::TimerCount() const {
    return static_cast<int>(timers_.size());
}

void VirtualTimers::Advance(std::int64_t milliseconds) {
    const std::int64_t target = now_ + milliseconds;
    while (true) {
        Timer* earliest = nullptr;
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (Timer* timer : timers_) {
            if (timer->Due(target) && timer->Next() < best) {
                best = timer->Next();
                earliest = timer;
            }
        }
        if (!earliest) {
            break;
        }
        now_ = std::max(now_, best);
        earliest->Fire();
    }
    now_ = std::max(now_, target);
}

} // namespace quorvik::test
