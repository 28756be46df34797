#include "platform/win32/Win32DialogTemplate.h"

namespace quorvik::win32 {

void DialogTemplate::Header(DWORD style, int items, int width, int height, const wchar_t* face, int points) {
    Put32(style);
    Put32(0); // extended style
    Put16(static_cast<WORD>(items));
    Put16(0);
    Put16(0); // position: the dialog centres itself
    Put16(static_cast<WORD>(width));
    Put16(static_cast<WORD>(height));
    Put16(0); // no menu
    Put16(0); // the standard dialog class
    Put16(0); // the title is set once the dialog exists
    Put16(static_cast<WORD>(points));
    PutText(face);
}

void DialogTemplate::Item(WORD windowClass, DWORD style, int left, int top, int width, int height, int id,
                          const wchar_t* text) {
    while (words_.size() % 2 != 0) {
        Put16(0);
    }
    Put32(WS_CHILD | WS_VISIBLE | style);
    Put32(0);
    Put16(static_cast<WORD>(left));
    Put16(static_cast<WORD>(top));
    Put16(static_cast<WORD>(width));
    Put16(static_cast<WORD>(height));
    Put16(static_cast<WORD>(id));
    Put16(0xFFFF);
    Put16(windowClass);
    PutText(text);
    Put16(0); // no creation data
}

void DialogTemplate::Put32(DWORD value) {
    Put16(LOWORD(value));
    Put16(HIWORD(value));
}

void DialogTemplate::PutText(const wchar_t* text) {
    for (; *text; ++text) {
        Put16(static_cast<WORD>(*text));
    }
    Put16(0);
}

} // namespace quorvik::win32
