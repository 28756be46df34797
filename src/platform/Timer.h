#pragma once

#include "platform/Component.h"

#include <functional>
#include <memory>

namespace quorvik::platform {

// A repeating timer whose ticks arrive on the user-interface thread:
// changing the interval or enabling it (re)starts the count from that moment.
class ITimer : public TObject {
public:
    virtual ~ITimer() = default;
    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetOnTimer(std::function<void()> handler) = 0;
};

class ITimerFactory {
public:
    virtual ~ITimerFactory() = default;
    // A new timer: interval 1000 ms, enabled, no handler, so that a once-a-second timer needs only
    // its handler.
    virtual std::unique_ptr<ITimer> CreateTimer() = 0;
};

} // namespace quorvik::platform
