#pragma once

#include <functional>
#include <utility>

namespace quorvik::platform {

// What changed since the notifier last spoke.
struct SystemChanges {
    // An interface or one of its IPv4 or IPv6 addresses came, went or changed.
    bool interfaces = false;
    // A file that the lookup of the machine's own name reads was written, replaced or removed.
    bool hostFiles = false;
};

// The changes of one burst, gathered until the settling time has passed, so that the messages of
// one change (an address removed and another added, an editor's several writes) give one call.
class ChangeBurst {
public:
    // Long enough to take in the messages of one change made by one command, short against the
    // tenth of a second in which a change should reach the update service.
    static constexpr int kSettleMilliseconds = 10;

    // Adds the changes; true when they open a burst, that is when the settling time starts now.
    bool Add(const SystemChanges& changes) {
        pending_.interfaces |= changes.interfaces;
        pending_.hostFiles |= changes.hostFiles;
        return !std::exchange(open_, true);
    }
    // What the burst brought; the next Add opens a new one.
    SystemChanges Take() {
        open_ = false;
        return std::exchange(pending_, {});
    }

private:
    SystemChanges pending_;
    bool open_ = false;
};

// Tells the program of changes to the machine's network state as they happen, so that it need not
// wait for its next one-second tick to see them. The handler runs later on the user-interface
// thread, never inside Watch; a burst of changes that arrive together is handed on as one call.
// A platform that cannot watch may never call the handler: the one-second ticks still see every
// change, only later.
class IChangeNotifier {
public:
    using Handler = std::function<void(const SystemChanges& changes)>;

    virtual ~IChangeNotifier() = default;
    // Starts watching with this handler; an empty handler stops the calls.
    virtual void Watch(Handler handler) = 0;
};

} // namespace quorvik::platform
