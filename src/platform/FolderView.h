#pragma once

#include <string>

namespace quorvik::platform {

// The desktop's file manager, for a dialog that shows where a file lies and offers to open its
// folder there.
class IFolderView {
public:
    virtual ~IFolderView() = default;
    // Opens `folder` in the file manager and returns at once; false when the folder is not there
    // or the desktop would not open it.
    virtual bool Open(const std::string& folder) = 0;
};

} // namespace quorvik::platform
