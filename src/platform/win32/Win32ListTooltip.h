#pragma once

#include <functional>
#include <string>

#include <windows.h>

namespace quorvik::win32 {

// A tooltip over a list box whose text is the entry under the mouse's: asked for when the mouse
// comes onto an entry (again after it has left the box), so that it is never older than that.
// The program has no common-controls 6 manifest, so the box's window procedure is replaced to see
// the mouse first, and the tool is described in the size that every comctl32 knows.
class Win32ListTooltip {
public:
    // The text for an entry; it must not throw. Empty shows no tip.
    using EntryText = std::function<std::string(int entry)>;

    Win32ListTooltip(HWND box, EntryText textOf);
    ~Win32ListTooltip();
    Win32ListTooltip(const Win32ListTooltip&) = delete;
    Win32ListTooltip& operator=(const Win32ListTooltip&) = delete;

    void SetText(EntryText textOf);
    // The entries have moved: the next look at the mouse asks for the text again.
    void EntriesMoved() { pointed_ = -1; }
    // The tooltip control, for a test that reads its text; null when it could not be made.
    HWND Tooltip() const { return tip_; }

private:
    void PointedAt(LPARAM clientPoint);
    void SetTip(const std::string& text);
    static LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

    HWND box_;
    EntryText textOf_;
    HWND tip_ = nullptr;
    WNDPROC boxProc_ = nullptr;
    int pointed_ = -1; // the entry whose text the tooltip holds
};

} // namespace quorvik::win32
