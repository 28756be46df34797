#pragma once

#include "platform/FolderView.h"

namespace quorvik::qt {

// The folder as a local file URL, which the desktop hands to its file manager (xdg-open, or the
// portal under a sandbox).
class QtFolderView : public platform::IFolderView {
public:
    bool Open(const std::string& folder) override;
};

} // namespace quorvik::qt
