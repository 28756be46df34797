#include "platform/qt/QtMainThread.h"

namespace quorvik::qt {

void QtMainThread::Post(std::function<void()> work) {
    const platform::ExceptionGuard* guard = &guard_;
    QMetaObject::invokeMethod(
        &receiver_, [guard, work = std::move(work)] { guard->Run(work); }, Qt::QueuedConnection);
}

} // namespace quorvik::qt
