#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace quorvik::platform {

// Every call from the platform into the logic goes through one of these: a window procedure, a
// timer procedure, a socket message. An exception must never unwind into the system's code (on
// Windows it cannot pass a window procedure at all), so whatever escapes a handler is handed to
// the sink (the application's exception handler) and ends there.
class ExceptionGuard {
public:
    using Sink = std::function<void(std::exception_ptr)>;

    void SetSink(Sink sink) { sink_ = std::move(sink); }

    // Runs the work, if any; nothing it throws gets past this call.
    void Run(const std::function<void()>& work) const noexcept {
        if (!work) {
            return;
        }
        try {
            work();
        } catch (...) {
            try {
                if (sink_) {
                    sink_(std::current_exception());
                }
            } catch (...) {
                // A failing sink has nowhere left to report to; the message loop must go on.
            }
        }
    }

    // The work wrapped so that it runs through Run. The guard must outlive the result.
    std::function<void()> Wrap(std::function<void()> work) const {
        return [this, work = std::move(work)] { Run(work); };
    }

private:
    Sink sink_;
};

} // namespace quorvik::platform
