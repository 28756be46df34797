#pragma once

#include "platform/ChangeNotifier.h"

namespace quorvik::win32 {

// Windows watches nothing yet: the handler is never called, and the one-second ticks see every
// change of address, only later than a notifier would.
class Win32ChangeNotifier : public platform::IChangeNotifier {
public:
    void Watch(Handler handler) override { (void)handler; }
};

} // namespace quorvik::win32
