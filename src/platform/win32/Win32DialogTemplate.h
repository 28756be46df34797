#pragma once

#include <windows.h>

#include <vector>

namespace quorvik::win32 {

// The predefined window classes of a dialog template's items.
inline constexpr WORD kButtonClass = 0x0080;
inline constexpr WORD kEditClass = 0x0081;
inline constexpr WORD kStaticClass = 0x0082;
inline constexpr WORD kComboBoxClass = 0x0085;

// A dialog template in memory, for DialogBoxIndirectParam: the words of the header, then each item
// on a four-byte boundary. Places and sizes are in dialog units of the header's font.
class DialogTemplate {
public:
    void Header(DWORD style, int items, int width, int height, const wchar_t* face, int points);
    // One item of a predefined class, created visible.
    void Item(WORD windowClass, DWORD style, int left, int top, int width, int height, int id, const wchar_t* text);

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Put16(WORD value) { words_.push_back(value); }
    void Put32(DWORD value);
    void PutText(const wchar_t* text);

    // Words, so that the template starts on the boundary the system wants.
    std::vector<WORD> words_;
};

} // namespace quorvik::win32
