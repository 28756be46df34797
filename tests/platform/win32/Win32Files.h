#pragma once

#include "support/TempFolder.h"

#include <string>
#include <vector>

namespace quorvik::test {

// A folder inside a temporary folder whose name holds letters outside every single-byte code page
// (Greek, Cyrillic and a sharp s), so that each path a test makes in it goes through the
// wide-character calls or fails. It goes with the temporary folder.
class WideNamedFolder {
public:
    WideNamedFolder();

    const std::string& Path() const { return path_; } // UTF-8, without a closing separator
    std::string PathOf(const std::string& name) const { return path_ + "\\" + name; }

private:
    TempFolder base_{"win32"};
    std::string path_;
};

// Whole-file helpers on UTF-8 paths, through the wide-character calls and independent of the code
// under test.
std::string ReadWhole(const std::string& path);
void WriteWhole(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// The names in the folder, "." and ".." left out.
std::vector<std::string> NamesIn(const std::string& folder);

} // namespace quorvik::test
