#pragma once

#include "platform/Component.h"
#include "platform/TrayPlatform.h"
#include "tray/Icon.h"
#include "tray/MouseEvents.h"

#include <memory>
#include <string>

namespace quorvik {

// One icon in the notification area: keeps its picture and tip current and turns the shell's
// mouse callbacks into component events. Everything runs on the user-interface thread.
class TNotificationIcon : public platform::TComponent {
public:
    TNotificationIcon(platform::TComponent* owner, const platform::TrayPlatform& platform);
    ~TNotificationIcon() override;

    void Loaded() override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    // Only decides whether callbacks become events; the shell icon stays either way.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value);
    const TIcon& Icon() const { return *icon_; }
    // Copies the given icon (none empties it); every write refreshes the shell icon.
    void SetIcon(const TIcon* value);
    platform::TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(platform::TPopupMenu* value);
    bool ShowDesign() const { return showDesign_; }
    void SetShowDesign(bool value);

    TMouseEvent OnClick;
    platform::TNotifyEvent OnDblClick;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    // A message beside the icon (a balloon): the title and the text, each cut to what the record
    // holds, with a warning's icon or an information's. Shown only by a shell that reads the full
    // record, while the icon is shown; false when it is not. The record's next fill is plain again.
    // How many bytes of the tip the shell shows: 127, or 63 on a shell that reads the old record.
    std::size_t TipRoom();
    bool ShowBalloon(const std::string& title, const std::string& text, bool warning);

    // Read-only views of the shell-facing state.
    bool IconShown() const { return FIconShown; }
    TSet<TMouseButton> ButtonsDown() const { return FButtonsDown; }
    platform::WindowHandle WindowHandle() const { return FWindowHandle; }

protected:
    virtual void FillNotifyData();
    void AddShellIcon();
    void DeleteShellIcon();
    void UpdateShellIcon();
    void IconChanged(platform::TObject* sender);
    void WndProc(platform::WindowMessage& message);

    bool ShowPopupMenu(int X, int Y);
    bool ClickDefaultItem();
    void CancelFormMode();

    virtual void DblClick();
    virtual void Click(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);

    platform::TrayPlatform platform_;
    platform::WindowHandle FWindowHandle = 0;
    std::unique_ptr<TIcon> icon_;
    bool FIconShown = false;
    TSet<TMouseButton> FButtonsDown;
    platform::NOTIFYICONDATAA FNotifyData{};

private:
    void HandleCallback(std::int32_t mouseAction);
    void ButtonDown(TMouseButton button, TShiftState shift, platform::TPoint at);
    void ButtonUp(TMouseButton button, TShiftState shift, platform::TPoint at);

    bool active_ = false;
    bool enabled_ = false;
    std::string hint_;
    platform::TPopupMenu* popupMenu_ = nullptr;
    bool showDesign_ = false;
};

} // namespace quorvik
