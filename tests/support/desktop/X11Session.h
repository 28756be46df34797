#pragma once

#include <string>

namespace quorvik::test {

// A private X server (Xvfb) with a notification-area host (trayer) and no window manager, made
// for the test program alone and torn down after it. When either cannot start, Available() is
// false and Why() says what went wrong, so the tests can skip with a clear message.
bool X11Available();
const std::string& X11Why();

} // namespace quorvik::test
