/*
 * Polls a condition on the calling thread while dispatching that thread's messages, so windows and
 * callbacks under test keep running during the wait.
 */
#include "Win32Pump.h"

#include <windows.h>

namespace quorvik::test {

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            return false;
        }
        // Sleeps at most 10 ms, so a condition that no message changes is still checked again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

void PumpFor(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

} // namespace quorvik::test
