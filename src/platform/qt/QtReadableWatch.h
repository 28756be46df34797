#pragma once

#include "platform/ExceptionGuard.h"

#include <QSocketNotifier>

#include <functional>

namespace quorvik::qt {

// Calls the handler on the user-interface thread each time the descriptor has something to read
// (for a listening socket: a caller waiting). The descriptor stays the owner's.
class QtReadableWatch {
public:
    QtReadableWatch(int descriptor, const platform::ExceptionGuard& guard, std::function<void()> handler);

private:
    QSocketNotifier notifier_;
};

} // namespace quorvik::qt
