#pragma once

#include <QWidget>

#include <functional>

namespace quorvik::test {

// Acts on the next modal box once it is up, from inside its own event loop, as a user would.
// Should nothing come up, or the action leave it open, the box is shut after a few seconds so
// that a failing test ends instead of hanging.
void WhenModalOpens(std::function<void(QWidget& modal)> action);

} // namespace quorvik::test
