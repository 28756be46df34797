#include "tray/NotificationIcon.h"

#include "tray/KeysAndFocus.h"
#include "tray/ShellRecord.h"

#include <algorithm>
#include <cstring>

namespace quorvik {

using namespace platform;

namespace {

// The shell library whose version decides the record size it understands.
constexpr const char* kShellLibrary = "SHELL32.DLL";

} // namespace

TNotificationIcon::TNotificationIcon(TComponent* owner, const TrayPlatform& platform)
    : TComponent(owner), platform_(platform) {
    enabled_ = true;
    FWindowHandle = platform_.windows.OpenMessageWindow([this](WindowMessage& message) { WndProc(message); });
    icon_ = std::make_unique<TIcon>();
    icon_->OnChange = [this](TObject* sender) { IconChanged(sender); };
    active_ = true;
}

TNotificationIcon::~TNotificationIcon() {
    MarkDestroying();
    // Callbacks that still arrive while the icon goes get default processing only.
    enabled_ = false;
    icon_->OnChange = nullptr;
    DeleteShellIcon();
    platform_.windows.CloseMessageWindow(FWindowHandle);
    icon_.reset();
}

void TNotificationIcon::Loaded() {
    TComponent::Loaded();
    if (active_ && !Designing()) {
        AddShellIcon();
    }
}

void TNotificationIcon::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component != nullptr && component == popupMenu_) {
        SetPopupMenu(nullptr);
    }
}

void TNotificationIcon::SetActive(bool value) {
    if (value == active_) {
        return;
    }
    active_ = value;
    if (Designing()) {
        return;
    }
    if (value) {
        AddShellIcon();
    } else {
        DeleteShellIcon();
    }
}

void TNotificationIcon::SetHint(const std::string& value) {
    if (value == hint_) {
        return;
    }
    hint_ = value;
    UpdateShellIcon();
}

void TNotificationIcon::SetIcon(const TIcon* value) {
    icon_->Assign(value);
}

void TNotificationIcon::SetPopupMenu(TPopupMenu* value) {
    popupMenu_ = value;
    if (value) {
        FreeNotification(value);
    }
}

void TNotificationIcon::SetShowDesign(bool value) {
    if (!Designing()) {
        return;
    }
    if (value) {
        AddShellIcon();
    } else {
        DeleteShellIcon();
    }
    showDesign_ = FIconShown;
}

void TNotificationIcon::FillNotifyData() {
    FNotifyData.cbSize =
        FileVersionExceeds(platform_.fileVersion, kShellLibrary, 5, 0, 0, 0) ? kFullRecordSize : kOldRecordSize;
    FNotifyData.hWnd = FWindowHandle;
    FNotifyData.uID = 0;
    FNotifyData.uFlags = kRecordMessage | kRecordIcon | kRecordTip;
    FNotifyData.uCallbackMessage = kTrayCallbackMessage;
    FNotifyData.hIcon = icon_->Handle();
    // The whole field is cleared so that no byte of an earlier, longer tip stays behind the zero.
    std::memset(FNotifyData.szTip, 0, sizeof FNotifyData.szTip);
    const std::string_view tip = ShortHint(hint_);
    std::memcpy(FNotifyData.szTip, tip.data(), std::min(tip.size(), sizeof FNotifyData.szTip - 1));
    std::memset(FNotifyData.szInfo, 0, sizeof FNotifyData.szInfo);
    FNotifyData.uTimeout = 0;
    std::memset(FNotifyData.szInfoTitle, 0, sizeof FNotifyData.szInfoTitle);
    FNotifyData.dwInfoFlags = 0;
}

std::size_t TNotificationIcon::TipRoom() {
    return FileVersionExceeds(platform_.fileVersion, kShellLibrary, 5, 0, 0, 0) ? sizeof FNotifyData.szTip - 1
                                                                                : kOldRecordTipSize - 1;
}

bool TNotificationIcon::ShowBalloon(const std::string& title, const std::string& text, bool warning) {
    if (!FIconShown || icon_->Empty() || Designing()) {
        return false;
    }
    FillNotifyData();
    if (FNotifyData.cbSize < kFullRecordSize) {
        return false; // an old shell reads no balloon fields
    }
    FNotifyData.uFlags |= kRecordInfo;
    std::memcpy(FNotifyData.szInfo, text.data(), std::min(text.size(), sizeof FNotifyData.szInfo - 1));
    std::memcpy(FNotifyData.szInfoTitle, title.data(), std::min(title.size(), sizeof FNotifyData.szInfoTitle - 1));
    FNotifyData.uTimeout = kBalloonTimeout;
    FNotifyData.dwInfoFlags = warning ? kInfoIconWarning : kInfoIconInformation;
    platform_.shell.ModifyIcon(FNotifyData);
    // The next modify, a second later, must not show the balloon again.
    FillNotifyData();
    return true;
}

void TNotificationIcon::AddShellIcon() {
    DeleteShellIcon();
    if (icon_->Empty()) {
        return;
    }
    FButtonsDown.Clear();
    FillNotifyData();
    FIconShown = platform_.shell.AddIcon(FNotifyData);
    if (ShortHint(hint_).empty() && FIconShown) {
        platform_.shell.ModifyIcon(FNotifyData);
    }
}

void TNotificationIcon::DeleteShellIcon() {
    // Sent whatever FIconShown says, so that an icon left over from an earlier add goes too.
    platform_.shell.DeleteIcon(FNotifyData);
    FIconShown = false;
    FButtonsDown.Clear();
}

void TNotificationIcon::UpdateShellIcon() {
    if (FIconShown) {
        if (icon_->Empty()) {
            DeleteShellIcon();
        } else {
            FillNotifyData();
            platform_.shell.ModifyIcon(FNotifyData);
        }
    } else if (Designing() ? showDesign_ : active_) {
        // Also the retry of an add that the shell refused earlier.
        AddShellIcon();
    }
}

void TNotificationIcon::IconChanged(TObject* sender) {
    (void)sender;
    UpdateShellIcon();
}

void TNotificationIcon::WndProc(WindowMessage& message) {
    try {
        if (message.number != kTrayCallbackMessage || !enabled_) {
            message.result = platform_.windows.DefaultAnswer(FWindowHandle, message);
            return;
        }
        HandleCallback(message.lParam);
    } catch (...) {
        platform_.trayApplication.HandleException(this, std::current_exception());
    }
}

void TNotificationIcon::HandleCallback(std::int32_t mouseAction) {
    using enum TShiftStateMember;
    using enum TMouseButton;
    if (mouseAction < kMouseMove || mouseAction > kMiddleDoubleClick) {
        return;
    }
    if (mouseAction == kLeftDoubleClick) {
        // The state is read after the double-click has run: its handler may take a while.
        DblClick();
    }
    const TShiftState shift = KeyboardShiftState(platform_.input);
    const TPoint at = platform_.input.CursorPosition();
    switch (mouseAction) {
    case kMouseMove:
        MouseMove(shift, at.X, at.Y);
        break;
    case kLeftButtonDown:
        ButtonDown(mbLeft, shift + ssLeft, at);
        break;
    case kLeftButtonUp:
        ButtonUp(mbLeft, shift + ssLeft, at);
        break;
    case kLeftDoubleClick:
        MouseDown(mbLeft, shift + ssDouble, at.X, at.Y);
        break;
    case kRightButtonDown:
        ButtonDown(mbRight, shift + ssRight, at);
        break;
    case kRightButtonUp:
        ButtonUp(mbRight, shift + ssRight, at);
        break;
    case kRightDoubleClick:
        MouseDown(mbRight, shift + ssDouble, at.X, at.Y);
        break;
    case kMiddleButtonDown:
        MouseDown(mbMiddle, shift + ssMiddle, at.X, at.Y);
        break;
    case kMiddleButtonUp:
        MouseUp(mbMiddle, shift + ssMiddle, at.X, at.Y);
        break;
    case kMiddleDoubleClick:
        MouseDown(mbMiddle, shift + ssDouble, at.X, at.Y);
        break;
    }
}

// Left and right: a down is remembered, so that the up that follows it makes a click.
void TNotificationIcon::ButtonDown(TMouseButton button, TShiftState shift, platform::TPoint at) {
    MouseDown(button, shift, at.X, at.Y);
    FButtonsDown.Include(button);
}

void TNotificationIcon::ButtonUp(TMouseButton button, TShiftState shift, platform::TPoint at) {
    if (FButtonsDown.Contains(button)) {
        FButtonsDown.Exclude(button);
        Click(button, shift, at.X, at.Y);
    }
    MouseUp(button, shift, at.X, at.Y);
}

bool TNotificationIcon::ShowPopupMenu(int X, int Y) {
    if (Designing() || !active_ || !popupMenu_ || !popupMenu_->AutoPopup()) {
        return false;
    }
    popupMenu_->SetPopupComponent(this);
    CancelFormMode();
    MakeForeground(platform_.windows, FWindowHandle);
    platform_.application.ProcessMessages();
    // A handler run by the pending messages may have freed the menu; its removal notice then
    // cleared popupMenu_, and the click still counts as the menu's.
    if (popupMenu_) {
        try {
            popupMenu_->Popup(X, Y);
        } catch (...) {
            MakeForeground(platform_.windows, FWindowHandle);
            throw;
        }
    }
    MakeForeground(platform_.windows, FWindowHandle);
    return true;
}

bool TNotificationIcon::ClickDefaultItem() {
    if (Designing() || !active_ || !popupMenu_ || !popupMenu_->Items()) {
        return false;
    }
    for (TMenuItem* item : *popupMenu_->Items()) {
        if (item->Default() && item->Enabled()) {
            item->Click();
            return true;
        }
    }
    return false;
}

void TNotificationIcon::CancelFormMode() {
    if (Destroying()) {
        return;
    }
    ITrayForm* form = platform_.trayApplication.ActiveForm();
    if (!form) {
        form = platform_.trayApplication.MainForm();
    }
    if (form) {
        form->CancelMode();
    }
}

void TNotificationIcon::DblClick() {
    if (ClickDefaultItem()) {
        return;
    }
    if (OnDblClick) {
        OnDblClick(this);
    }
}

void TNotificationIcon::Click(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == TMouseButton::mbRight && ShowPopupMenu(X, Y)) {
        return;
    }
    if (OnClick) {
        OnClick(this, Button, Shift, X, Y);
    }
}

void TNotificationIcon::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, X, Y);
    }
}

void TNotificationIcon::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) {
        OnMouseMove(this, Shift, X, Y);
    }
}

void TNotificationIcon::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) {
        OnMouseUp(this, Button, Shift, X, Y);
    }
}

} // namespace quorvik
