#include "platform/qt/ExceptionGuard.h"

namespace quorvik::qt {

void ExceptionGuard::Run(const std::function<void()>& work) const noexcept {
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
            // A failing sink has nowhere left to report to; the event loop must go on.
        }
    }
}

std::function<void()> ExceptionGuard::Wrap(std::function<void()> work) const {
    return [this, work = std::move(work)] { Run(work); };
}

} // namespace quorvik::qt
