#pragma once

#include <string>
#include <vector>

namespace quorvik::win32test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// Its name holds letters outside every single-byte code page, so that each path a test makes
// goes through the wide-character calls or fails.
class Win32TempFolder {
public:
    Win32TempFolder();
    ~Win32TempFolder();
    Win32TempFolder(const Win32TempFolder&) = delete;
    Win32TempFolder& operator=(const Win32TempFolder&) = delete;

    const std::string& Path() const { return path_; } // UTF-8, without a closing separator
    std::string PathOf(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Whole-file helpers on UTF-8 paths, independent of the code under test.
std::string ReadWhole(const std::string& path);
void WriteWhole(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// The names in the folder, "." and ".." left out.
std::vector<std::string> NamesIn(const std::string& folder);

} // namespace quorvik::win32test
