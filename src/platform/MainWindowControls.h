#pragma once

#include "platform/Widgets.h"

namespace quorvik::platform {

// The main window's controls as the logic sees them; the user-interface backend owns them.
struct MainWindowControls {
    // Status page
    IHostListBox& lstStatusHosts;
    ITextField& txtLastUpdate;
    ITextField& txtPointsTo;
    IImage& imgStatus;
    IImage& imgGreen;
    IImage& imgYellow;
    IImage& imgRed;
    ITextField& txtCurrentIP;
    IButton& cmdUpdate;
    // Hosts page
    IHostListBox& lstHosts;
    IButton& cmdAdd;
    IButton& cmdEdit;
    IButton& cmdDelete;
    // Debug page
    IDebugList& lstDebug;
};

} // namespace quorvik::platform
