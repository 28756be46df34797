#pragma once

#include "platform/FolderView.h"

#include <string>
#include <vector>

namespace quorvik::test {

// Records each folder it is asked to open, and answers as the test says.
class FakeFolderView : public platform::IFolderView {
public:
    bool Open(const std::string& folder) override {
        opened.push_back(folder);
        return opens;
    }

    std::vector<std::string> opened;
    bool opens = true;
};

} // namespace quorvik::test
