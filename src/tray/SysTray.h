#pragma once

#include "platform/Component.h"
#include "platform/TrayPlatform.h"
#include "tray/NotificationIcon.h"

#include <memory>

namespace quorvik {

// The main window's notification icon with its stored properties: the unlit traffic light, the
// defaults for everything else, and the given double-click handler. The icon is set first, as a
// change of the icon it owns, then the handler, and Loaded comes last, so the icon is in the
// notification area on return.
std::unique_ptr<TNotificationIcon> CreateSysTray(platform::TComponent* owner, const platform::TrayPlatform& platform,
                                                 platform::TNotifyEvent onDblClick);

// The reading of the stored properties and Loaded, for a component that already exists.
void ReadStoredSysTray(TNotificationIcon& sysTray, platform::TNotifyEvent onDblClick);

} // namespace quorvik
