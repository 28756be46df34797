#include "platform/win32/Win32Image.h"

#include "platform/win32/Win32Pictures.h"

namespace quorvik::win32 {

Win32Image::Win32Image(HWND picture, platform::Picture initial) : control_(picture) {
    ShowPicture(initial);
}

void Win32Image::ShowPicture(platform::Picture picture) {
    picture_ = picture;
    SendMessageA(control_, STM_SETICON, reinterpret_cast<WPARAM>(IconHandle(picture, IconSize::Large)), 0);
}

} // namespace quorvik::win32
