#pragma once

#include <functional>

namespace quorvik::platform {

// Hands work from a background thread back to the user-interface thread's event loop.
// Post may be called from any thread; the function runs later on the user-interface thread.
class IMainThread {
public:
    virtual ~IMainThread() = default;
    virtual void Post(std::function<void()> work) = 0;
};

} // namespace quorvik::platform
