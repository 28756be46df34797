#pragma once

#include <cstdint>
#include <memory>

class QWidget;
struct xcb_connection_t;

namespace quorvik::qt {

// Keeps a top-level window off the taskbar on X11 desktops that follow the EWMH rules, through
// the _NET_WM_STATE_SKIP_TASKBAR state.
class QtX11SkipTaskbar {
public:
    // Null when the application does not run on X11.
    static std::unique_ptr<QtX11SkipTaskbar> Create(QWidget& window);

    // For a window that is about to be mapped: adds the state to its _NET_WM_STATE property,
    // keeping whatever else it holds. Window managers drop the property when a window goes.
    void AddBeforeMap();
    // For a mapped window: the property belongs to the window manager now, so ask it.
    void AskWindowManager();

private:
    QtX11SkipTaskbar(QWidget& window, xcb_connection_t* connection) : window_(window), connection_(connection) {}
    bool InternAtoms();

    QWidget& window_;
    xcb_connection_t* connection_;
    std::uint32_t netWmState_ = 0;
    std::uint32_t skipTaskbar_ = 0;
};

} // namespace quorvik::qt
