#pragma once

#include "platform/win32/Win32Window.h"

#include <functional>
#include <string>

namespace quorvik {

// What the Windows program's start-up is given: how its windows are made, and how it tells the
// user that it cannot run. WinMain gives the system's windows and a message box; a test its own.
struct Win32Start {
    const win32::Win32WindowMaker& windows = win32::SystemWindowMaker();
    std::function<void(const std::string& text)> tellUser;
};

// Quorvik on Win32: wires the Windows backends to the window logic and runs the message loop until
// the main window is closed; returns the exit status. When a window that it cannot run without
// cannot be made, it takes down what it made, tells the user why and returns 1.
int RunQuorvik(const Win32Start& start);

} // namespace quorvik
