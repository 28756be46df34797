#include "platform/qt/QtReadableWatch.h"

namespace quorvik::qt {

QtReadableWatch::QtReadableWatch(int descriptor, const platform::ExceptionGuard& guard, std::function<void()> handler)
    : notifier_(descriptor, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                     [&guard, handler = std::move(handler)] { guard.Run(handler); });
}

} // namespace quorvik::qt
