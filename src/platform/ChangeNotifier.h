#pragma once

#include <functional>

namespace quorvik::platform {

// What changed since the notifier last spoke.
struct SystemChanges {
    // An interface or one of its IPv4 addresses came, went or changed.
    bool interfaces = false;
    // A file that the lookup of the machine's own name reads was written, replaced or removed.
    bool hostFiles = false;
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
