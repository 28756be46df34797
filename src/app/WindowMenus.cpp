#include "app/TfrmQuorvik.h"

namespace quorvik {

namespace {
constexpr const char* kHostSettingsCaption = "Host &Settings\u2026";
} // namespace

void TfrmQuorvik::CreateMenus() {
    if (!services_.menus) {
        return;
    }
    platform::IMenus& menus = *services_.menus;
    std::vector<platform::MenuEntry> tray;
    tray.push_back({.caption = "Sh&ow Quorvik", .onClick = [this] { SysTrayDblClick(); }, .isDefault = true});
    tray.push_back({.caption = "&Update All Now", .onClick = [this] { UpdateAllNow(); }});
    tray.push_back({.caption = kHostSettingsCaption,
                    .onClick =
                        [this] {
                            if (const std::optional<std::string> host = HostForSettings()) {
                                OpenHostSettings(*host);
                            }
                        },
                    .enabled = [this] { return HostForSettings().has_value(); }});
    tray.push_back({.caption = "Se&ttings\u2026", .onClick = [this] { OpenSettings(); }});
    if (services_.startAtLogin) {
        tray.push_back({.caption = "Start at &Login",
                        .onClick = [this] { ToggleStartAtLogin(); },
                        .checked = [this] { return services_.startAtLogin->IsOn(); }});
    }
    tray.push_back(platform::MenuEntry::Separator());
    tray.push_back({.caption = "E&xit", .onClick = [this] {
                        if (services_.closeMainWindow) {
                            services_.closeMainWindow();
                        }
                    }});
    TrayMenu = menus.CreateTrayMenu(this, std::move(tray));
    SysTray->SetPopupMenu(TrayMenu.get());

    HostsMenu = HostListMenu(lstHosts);
    StatusHostsMenu = HostListMenu(lstStatusHosts);
    lstHosts.SetOnContextMenu([this](int x, int y) { HostsMenu->Popup(x, y); });
    lstStatusHosts.SetOnContextMenu([this](int x, int y) { StatusHostsMenu->Popup(x, y); });
    lstHosts.SetOnDoubleClick([this] { OpenHostSettingsOfSelected(lstHosts); });
}

std::unique_ptr<platform::TPopupMenu> TfrmQuorvik::HostListMenu(HostListView& list) {
    std::vector<platform::MenuEntry> entries;
    entries.push_back({.caption = kHostSettingsCaption,
                       .onClick = [this, &list] { OpenHostSettingsOfSelected(list); },
                       .isDefault = true});
    return services_.menus->CreatePopupMenu(this, std::move(entries));
}

void TfrmQuorvik::OpenHostSettingsOfSelected(const HostListView& list) {
    const int selected = list.SelectedIndex();
    if (selected >= 0 && selected < list.Count()) {
        // A copy: the dialog dispatches events, and a handler among them may change the list.
        OpenHostSettings(std::string(list.At(selected)));
    }
}

std::optional<std::string> TfrmQuorvik::HostForSettings() const {
    for (const HostListView* list : {&lstHosts, &lstStatusHosts}) {
        const int selected = list->SelectedIndex();
        if (selected >= 0 && selected < list->Count()) {
            return std::string(list->At(selected));
        }
    }
    if (lstHosts.Count() > 0) {
        return std::string(lstHosts.At(0));
    }
    return std::nullopt;
}

void TfrmQuorvik::UpdateAllNow() {
    if (!SettingsFile) {
        return;
    }
    // Every listed host, held ones too, as the user's own update sends one: one after another
    // through the one client, each once the one before it has ended.
    updateAllQueue_.clear();
    for (int i = 0; i < lstHosts.Count(); ++i) {
        updateAllQueue_.emplace_back(lstHosts.At(i));
    }
    SendNextOfUpdateAll();
}

bool TfrmQuorvik::SendNextOfUpdateAll() {
    bool sent = false;
    // An update that ends at once (a host that is not set up, a password that cannot be read)
    // leaves the client free for the next host in the same call.
    while (!updateAllQueue_.empty() && !Update.UpdateBusy && SettingsFile) {
        const std::string host = std::move(updateAllQueue_.front());
        updateAllQueue_.pop_front();
        if (!IsListedHost(host)) {
            continue; // deleted while it waited
        }
        PublicAddress->Cancel();
        PublicAddress6->Cancel();
        StartHostUpdate(host);
        sent = true;
    }
    return sent || !updateAllQueue_.empty();
}

void TfrmQuorvik::ToggleStartAtLogin() {
    platform::IStartAtLogin& startAtLogin = *services_.startAtLogin;
    const bool on = !startAtLogin.IsOn();
    const platform::IStartAtLogin::Outcome outcome = startAtLogin.Turn(on);
    if (!outcome.done) {
        services_.dialogs.Warning(std::string(on ? "Quorvik could not be set to start at login: "
                                                 : "Quorvik could not stop starting at login: ") +
                                      outcome.problem,
                                  "Quorvik");
    }
}

} // namespace quorvik
