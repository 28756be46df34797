#pragma once

#include <chrono>
#include <functional>

namespace quorvik::test {

// Dispatches the thread's window messages until the condition holds or the time is up; false when
// the time ran out first.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// Dispatches whatever comes for that long.
void PumpFor(std::chrono::milliseconds duration);

} // namespace quorvik::test
