#pragma once

#include "platform/ChangeNotifier.h"

namespace quorvik::test {

// Tells of the changes the test announces, when it announces them.
class FakeChangeNotifier : public platform::IChangeNotifier {
public:
    void Watch(Handler handler) override { handler_ = std::move(handler); }

    bool Watching() const { return static_cast<bool>(handler_); }
    // False when nobody watches.
    bool Announce(const platform::SystemChanges& changes) {
        if (!handler_) {
            return false;
        }
        const Handler handler = handler_;
        handler(changes);
        return true;
    }

private:
    Handler handler_;
};

} // namespace quorvik::test
