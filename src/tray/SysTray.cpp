#include "tray/SysTray.h"

#include "tray/Icon.h"

namespace quorvik {

std::unique_ptr<TNotificationIcon> CreateSysTray(platform::TComponent* owner, const platform::TrayPlatform& platform,
                                                 platform::TNotifyEvent onDblClick) {
    auto sysTray = std::make_unique<TNotificationIcon>(owner, platform);
    ReadStoredSysTray(*sysTray, std::move(onDblClick));
    return sysTray;
}

void ReadStoredSysTray(TNotificationIcon& sysTray, platform::TNotifyEvent onDblClick) {
    const TIcon stored(platform::Picture::TrafficLightUnlit);
    sysTray.SetIcon(&stored);
    sysTray.OnDblClick = std::move(onDblClick);
    sysTray.Loaded();
}

} // namespace quorvik
