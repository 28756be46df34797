#pragma once

#include "platform/Widgets.h"

#include <windows.h>

namespace quorvik::win32 {

// A text field on an edit control; the user may type into it.
class Win32TextField : public platform::ITextField {
public:
    explicit Win32TextField(HWND edit) : edit_(edit) {}

    std::string Text() const override;

private:
    void WriteText(const std::string& text) override;
    HWND edit_;
};

} // namespace quorvik::win32
