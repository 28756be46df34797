#pragma once

#include "platform/Component.h"

#include <functional>
#include <memory>

namespace quorvik::platform {

// A repeating timer whose ticks arrive on the user-interface thread, like the framework's TTimer:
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
    // A new timer: interval 1000 ms, enabled, no handler (the framework's defaults).
    virtual std::unique_ptr<ITimer> CreateTimer() = 0;
};

} // namespace quorvik::platform
