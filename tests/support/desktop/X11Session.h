#pragma once

#include <string>

namespace quorvik::test {

// The test desktop (desktop/test-desktop.sh: Xvfb with an XEmbed tray host, no window manager),
// made for the test program alone before its first test and torn down after its last, with the
// program's QApplication on it. When it cannot come up, X11Available() is false and X11Why() says
// what went wrong, so the tests can skip with a clear message.
bool X11Available();
const std::string& X11Why();

} // namespace quorvik::test
