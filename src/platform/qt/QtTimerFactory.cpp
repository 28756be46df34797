#include "platform/qt/QtTimerFactory.h"

#include "platform/qt/QtTimer.h"

namespace quorvik::qt {

std::unique_ptr<platform::ITimer> QtTimerFactory::CreateTimer() {
    return std::make_unique<QtTimer>(guard_, &beat_);
}

} // namespace quorvik::qt
