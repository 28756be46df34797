#include "platform/win32/Win32PopupMenu.h"

#include "platform/win32/Win32Text.h"

namespace quorvik::win32 {

namespace {

UINT CommandOf(std::size_t entry) {
    return static_cast<UINT>(entry + 1);
}

bool IsOurs(HWND window) {
    DWORD process = 0;
    return window != nullptr && GetWindowThreadProcessId(window, &process) != 0 && process == GetCurrentProcessId();
}

} // namespace

class Win32PopupMenu::Item : public platform::TMenuItem {
public:
    Item(HMENU menu, UINT command, const platform::MenuEntry& entry) : menu_(menu), command_(command), entry_(entry) {}
    bool Default() const override { return entry_.isDefault; }
    bool Enabled() const override { return !entry_.enabled || entry_.enabled(); }
    void Click() override {
        if (entry_.onClick) {
            entry_.onClick();
        }
    }
    void Refresh() const {
        if (entry_.checked) {
            CheckMenuItem(menu_, command_, MF_BYCOMMAND | (entry_.checked() ? MF_CHECKED : MF_UNCHECKED));
        }
        if (entry_.enabled) {
            EnableMenuItem(menu_, command_, MF_BYCOMMAND | (entry_.enabled() ? MF_ENABLED : MF_GRAYED));
        }
    }
    UINT Command() const { return command_; }

private:
    HMENU menu_;
    UINT command_;
    const platform::MenuEntry& entry_;
};

Win32PopupMenu::Win32PopupMenu(platform::TComponent* owner, std::vector<platform::MenuEntry> entries,
                               HWND fallbackOwner)
    : TPopupMenu(owner), menu_(CreatePopupMenu()), fallbackOwner_(fallbackOwner), entries_(std::move(entries)) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const platform::MenuEntry& entry = entries_[i];
        if (entry.IsSeparator()) {
            AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        AppendMenuW(menu_, MF_STRING, CommandOf(i), Utf8ToWide(entry.caption).c_str());
        if (entry.isDefault) {
            SetMenuDefaultItem(menu_, CommandOf(i), FALSE);
        }
        owned_.push_back(std::make_unique<Item>(menu_, CommandOf(i), entry));
        items_.push_back(owned_.back().get());
    }
    Refresh();
}

Win32PopupMenu::~Win32PopupMenu() {
    DestroyMenu(menu_);
}

void Win32PopupMenu::Refresh() {
    for (const auto& item : owned_) {
        item->Refresh();
    }
}

void Win32PopupMenu::Popup(int x, int y) {
    Refresh();
    const HWND foreground = GetForegroundWindow();
    const HWND owner = IsOurs(foreground) ? foreground : fallbackOwner_;
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
    // Without a message after it, a menu opened from a notification icon would not close the
    // next time the user clicks elsewhere.
    PostMessageA(owner, WM_NULL, 0, 0);
    for (const auto& item : owned_) {
        if (chosen != 0 && item->Command() == chosen) {
            item->Click();
            return;
        }
    }
}

std::unique_ptr<platform::TPopupMenu> Win32Menus::CreateTrayMenu(platform::TComponent* owner,
                                                                 std::vector<platform::MenuEntry> entries) {
    return std::make_unique<Win32PopupMenu>(owner, std::move(entries), fallbackOwner_);
}

std::unique_ptr<platform::TPopupMenu> Win32Menus::CreatePopupMenu(platform::TComponent* owner,
                                                                  std::vector<platform::MenuEntry> entries) {
    return std::make_unique<Win32PopupMenu>(owner, std::move(entries), fallbackOwner_);
}

} // namespace quorvik::win32
