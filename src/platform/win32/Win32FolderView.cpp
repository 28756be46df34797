#include "platform/win32/Win32FolderView.h"

#include "platform/win32/Win32Text.h"

#include <shellapi.h>

namespace quorvik::win32 {

Win32FolderView::Win32FolderView() : shellExecute_(&ShellExecuteW) {}

bool Win32FolderView::Open(const std::string& folder) {
    const std::wstring wide = Utf8ToWide(folder);
    // The shell opens a folder that is not there as a search, or not at all, after a while: it is
    // told at once instead.
    const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    // Wide, as the logic keeps paths in UTF-8: the ANSI call would lose what the code page lacks.
    // The shell's result is a number above 32 on success, whatever its type says.
    const HINSTANCE result = shellExecute_(nullptr, L"explore", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace quorvik::win32
