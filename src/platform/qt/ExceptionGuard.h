#pragma once

#include <exception>
#include <functional>

namespace quorvik::qt {

// Every call from Qt into the logic goes through here: an exception must never unwind through
// Qt's event loop, so whatever escapes a handler is handed to the sink (the application's
// exception handler) and ends there.
class ExceptionGuard {
public:
    using Sink = std::function<void(std::exception_ptr)>;

    void SetSink(Sink sink) { sink_ = std::move(sink); }

    // Runs the work, if any; nothing it throws gets past this call.
    void Run(const std::function<void()>& work) const noexcept;

    // The work wrapped so that it runs through Run. The guard must outlive the result.
    std::function<void()> Wrap(std::function<void()> work) const;

private:
    Sink sink_;
};

} // namespace quorvik::qt
