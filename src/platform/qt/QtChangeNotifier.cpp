#include "platform/qt/QtChangeNotifier.h"

namespace quorvik::qt {

QtChangeNotifier::QtChangeNotifier(const platform::ExceptionGuard& guard, posix::PosixWatchedInterfaces& interfaces,
                                   posix::PosixHostFilesWatch& hostFiles)
    : guard_(guard), interfaces_(interfaces), hostFiles_(hostFiles) {
    settle_.setSingleShot(true);
    settle_.setInterval(platform::ChangeBurst::kSettleMilliseconds);
    QObject::connect(&settle_, &QTimer::timeout, [this] { HandOn(); });
    // A poll that takes in news itself (the view is read at every poll) reports it here too.
    interfaces_.SetOnChange([this] { Note({.interfaces = true}); });
    if (interfaces_.Fd() >= 0) {
        interfaceNews_ = std::make_unique<QSocketNotifier>(interfaces_.Fd(), QSocketNotifier::Read);
        QObject::connect(interfaceNews_.get(), &QSocketNotifier::activated,
                         [this] { guard_.Run([this] { interfaces_.ProcessPending(); }); });
    }
    if (hostFiles_.Fd() >= 0) {
        hostFileNews_ = std::make_unique<QSocketNotifier>(hostFiles_.Fd(), QSocketNotifier::Read);
        QObject::connect(hostFileNews_.get(), &QSocketNotifier::activated, [this] {
            guard_.Run([this] {
                if (hostFiles_.ProcessPending()) {
                    Note({.hostFiles = true});
                }
            });
        });
    }
}

QtChangeNotifier::~QtChangeNotifier() {
    interfaces_.SetOnChange({});
}

void QtChangeNotifier::Watch(Handler handler) {
    handler_ = std::move(handler);
}

void QtChangeNotifier::Note(const platform::SystemChanges& changes) {
    if (burst_.Add(changes)) {
        settle_.start();
    }
}

void QtChangeNotifier::HandOn() {
    const platform::SystemChanges changes = burst_.Take();
    if (handler_) {
        const Handler handler = handler_;
        guard_.Run([&] { handler(changes); });
    }
}

} // namespace quorvik::qt
