#pragma once

#include "platform/FolderView.h"

#include <windows.h>

namespace quorvik::win32 {

// The folder in Explorer, through the shell's "explore" verb.
class Win32FolderView : public platform::IFolderView {
public:
    // The shell's call, as ShellExecuteW takes it; a test gives one that records what it was asked.
    using ShellExecuteCall = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

    Win32FolderView();
    explicit Win32FolderView(ShellExecuteCall shellExecute) : shellExecute_(shellExecute) {}

    bool Open(const std::string& folder) override;

private:
    ShellExecuteCall shellExecute_;
};

} // namespace quorvik::win32
