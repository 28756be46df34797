#pragma once

#include "platform/Picture.h"

#include <windows.h>

namespace quorvik::win32 {

enum class IconSize {
    Large, // 32 by 32: the window's icon and the pictures on the Status page
    Small, // 16 by 16: the title bar and the notification area
};

// The icon that shows a picture, drawn on first use and kept for the whole process; null for
// Picture::None.
HICON IconHandle(platform::Picture picture, IconSize size);

} // namespace quorvik::win32
