#pragma once

#include "support/TrayFakes.h"
#include "tray/NotificationIcon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvik::test {

// A notification icon on fakes, every fake and every event writing to one journal.
class TrayFixture : public ::testing::Test {
protected:
    std::unique_ptr<TNotificationIcon> Make() {
        auto tray = std::make_unique<TNotificationIcon>(nullptr, platform);
        RecordEvents(*tray);
        return tray;
    }

    void RecordEvents(TNotificationIcon& tray) {
        auto where = [](int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); };
        auto mouse = [&, where](const char* name) {
            return [this, name, where, &tray](platform::TObject* sender, TMouseButton button, TShiftState shift, int x,
                                              int y) {
                EXPECT_EQ(sender, &tray);
                journal.push_back(std::string(name) + " " + Describe(button) + " " + Describe(shift) + where(x, y));
            };
        };
        tray.OnMouseDown = mouse("OnMouseDown");
        tray.OnMouseUp = mouse("OnMouseUp");
        tray.OnClick = mouse("OnClick");
        tray.OnMouseMove = [this, where, &tray](platform::TObject* sender, TShiftState shift, int x, int y) {
            EXPECT_EQ(sender, &tray);
            journal.push_back("OnMouseMove " + Describe(shift) + where(x, y));
        };
        tray.OnDblClick = [this, &tray](platform::TObject* sender) {
            EXPECT_EQ(sender, &tray);
            journal.push_back("OnDblClick");
        };
    }

    // Sends callback messages to the icon's window and leaves only what they caused in the journal.
    void Callbacks(const TNotificationIcon& tray, std::initializer_list<std::int32_t> mouseActions) {
        journal.clear();
        for (std::int32_t action : mouseActions) {
            windows.Send(tray.WindowHandle(), platform::kTrayCallbackMessage, action);
        }
    }

    Journal journal;
    FakeTrayShell shell{journal};
    FakeTrayWindows windows{journal};
    FakeTrayInput input;
    FakeFileVersion fileVersion;
    FakeTrayApplication application{journal};
    platform::TrayPlatform platform{shell, windows, input, fileVersion, application, application};
};

} // namespace quorvik::test
