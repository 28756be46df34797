#pragma once

#include "platform/Widgets.h"

#include <windows.h>

namespace quorvik::win32 {

// An image on a static icon control, showing one of the program's pictures at 32 by 32.
class Win32Image : public platform::IImage {
public:
    Win32Image(HWND picture, platform::Picture initial);

    platform::Picture CurrentPicture() const override { return picture_; }

private:
    void ShowPicture(platform::Picture picture) override;
    HWND control_;
    platform::Picture picture_ = platform::Picture::None;
};

} // namespace quorvik::win32
