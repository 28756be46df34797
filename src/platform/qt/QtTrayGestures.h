#pragma once

#include <QSystemTrayIcon>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvik::qt {

// Where Qt's activation of a tray icon came from. On an XEmbed tray Qt reports the clicks on the
// icon's own window: a Trigger for the press of the left button (which is down at that moment)
// and a DoubleClick for a double-click. On a StatusNotifierItem host Qt reports the host's calls:
// Activate as a Trigger with no button of ours down, ContextMenu and SecondaryActivate as the
// right and middle buttons.
enum class ActivationSource { IconWindow, TrayHost };

// Turns one icon's activations into the callbacks that the Windows shell sends for the same
// gesture. A host's Activate is the user's "open" (a single click on some hosts, a double-click on
// others, which sends Activate twice), so it becomes a double-click, and a second Activate within
// the double-click time is the rest of that same gesture and sends nothing: one double-click per
// gesture, never two.
class QtTrayGestures {
public:
    using Clock = std::chrono::steady_clock;

    explicit QtTrayGestures(std::chrono::milliseconds doubleClickTime) : doubleClickTime_(doubleClickTime) {}

    std::vector<std::int32_t> CallbacksFor(QSystemTrayIcon::ActivationReason reason, ActivationSource source,
                                           Clock::time_point now);

private:
    std::chrono::milliseconds doubleClickTime_;
    std::optional<Clock::time_point> lastHostActivate_;
};

// The callbacks, as lParam values, that the Windows shell sends for a click on the icon that Qt
// reports as one activation. Qt reports a double-click as Trigger followed by DoubleClick.
std::vector<std::int32_t> CallbackSequenceFor(QSystemTrayIcon::ActivationReason reason);

// Where the activation that Qt reports now came from.
ActivationSource CurrentActivationSource(QSystemTrayIcon::ActivationReason reason);

} // namespace quorvik::qt
