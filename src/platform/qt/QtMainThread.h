#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/MainThread.h"

#include <QObject>

namespace quorvik::qt {

// Create on the user-interface thread; Post may then be called from any thread. Work still
// queued when this object goes is dropped. The guard must outlive it.
class QtMainThread : public platform::IMainThread {
public:
    explicit QtMainThread(const platform::ExceptionGuard& guard) : guard_(guard) {}
    void Post(std::function<void()> work) override;

private:
    const platform::ExceptionGuard& guard_;
    QObject receiver_; // lives on the thread that made it, so queued work runs there
};

} // namespace quorvik::qt
