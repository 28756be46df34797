#pragma once

#include "platform/ChangeNotifier.h"
#include "platform/ExceptionGuard.h"
#include "platform/posix/PosixHostFilesWatch.h"
#include "platform/posix/PosixWatchedInterfaces.h"

#include <QSocketNotifier>
#include <QTimer>

#include <memory>

namespace quorvik::qt {

// The kernel's route messages and the host-file watch, waited on by the event loop through socket
// notifiers. Whatever arrives is read at once (so that the interface view is current), and handed
// on after a short settling time as one call, so that a burst (an address removed and another
// added, an editor's several writes) gives one poll and one tick.
class QtChangeNotifier : public platform::IChangeNotifier {
public:
    QtChangeNotifier(const platform::ExceptionGuard& guard, posix::PosixWatchedInterfaces& interfaces,
                     posix::PosixHostFilesWatch& hostFiles);
    ~QtChangeNotifier() override;

    void Watch(Handler handler) override;

private:
    void Note(const platform::SystemChanges& changes);
    void HandOn();

    const platform::ExceptionGuard& guard_;
    posix::PosixWatchedInterfaces& interfaces_;
    posix::PosixHostFilesWatch& hostFiles_;
    std::unique_ptr<QSocketNotifier> interfaceNews_;
    std::unique_ptr<QSocketNotifier> hostFileNews_;
    QTimer settle_;
    platform::ChangeBurst burst_;
    Handler handler_;
};

} // namespace quorvik::qt
