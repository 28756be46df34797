/*
 * Builds the tray menu and a context menu for each of the two host lists once, in the constructor,
 * and from then on only answers their callbacks. A choice runs a lambda that holds `this`, looks
 * up the host or login state at that moment and passes on to the matching function in `actions_`.
 * No selection or tick is stored here, so the menus follow the lists and the login setting without
 * being rebuilt. The destructor takes the handlers off the lists again.
 */
#include "app/WindowMenus.h"

#include <vector>

namespace quorvik {

namespace {

constexpr const char* kHostSettingsCaption = "Host &Settings\u2026";

// An action that the window may leave unset.
void Run(const std::function<void()>& action) {
    // Calling an empty std::function throws std::bad_function_call; with this check the item does
    // nothing instead.
    if (action) {
        action();
    }
}

} // namespace

WindowMenus::WindowMenus(platform::IMenus& menus, platform::TComponent* owner, HostLists& lists,
                         platform::IStartAtLogin* startAtLogin, platform::IDialogs& dialogs, WindowMenuActions actions)
    : lists_(lists), startAtLogin_(startAtLogin), dialogs_(dialogs), actions_(std::move(actions)) {
    using platform::MenuEntry;
    std::vector<MenuEntry> tray;
    tray.push_back(MenuEntry::Item("Sh&ow Quorvik", [this] { Run(actions_.showWindow); }).AsDefault());
    tray.push_back(MenuEntry::Item("&Update All Now", [this] { Run(actions_.updateAll); }));
    tray.push_back(MenuEntry::Item(kHostSettingsCaption, [this] {
                       // Looked up again at the click, as the selection may have changed since the
                       // item was enabled.
                       const std::optional<std::string> host = HostForSettings();
                       if (host && actions_.openHostSettings) {
                           actions_.openHostSettings(*host);
                       }
                   }).EnabledWhen([this] { return HostForSettings().has_value(); }));
    tray.push_back(MenuEntry::Item("Se&ttings\u2026", [this] { Run(actions_.openSettings); }));
    // The one null check for `startAtLogin_`: ToggleStartAtLogin dereferences it unchecked and is
    // reached only through this item.
    if (startAtLogin_) {
        tray.push_back(MenuEntry::Item("Start at &Login", [this] { ToggleStartAtLogin(); }).CheckedWhen([this] {
            return startAtLogin_->IsOn();
        }));
    }
    tray.push_back(MenuEntry::Separator());
    tray.push_back(MenuEntry::Item("E&xit", [this] { Run(actions_.exit); }));
    tray_ = menus.CreateTrayMenu(owner, std::move(tray));

    hostsMenu_ = HostListMenu(menus, owner, lists_.Hosts());
    statusHostsMenu_ = HostListMenu(menus, owner, lists_.StatusHosts());
    // Set after both menus exist, since the handlers dereference the menu pointers when called.
    lists_.Hosts().SetOnContextMenu([this](int x, int y) { hostsMenu_->Popup(x, y); });
    lists_.StatusHosts().SetOnContextMenu([this](int x, int y) { statusHostsMenu_->Popup(x, y); });
    lists_.Hosts().SetOnDoubleClick([this] { OpenHostSettingsOfSelected(lists_.Hosts()); });
}

WindowMenus::~WindowMenus() {
    // The handlers hold `this`, so one left on a list would call into a destroyed object.
    lists_.Hosts().SetOnContextMenu({});
    lists_.StatusHosts().SetOnContextMenu({});
    lists_.Hosts().SetOnDoubleClick({});
}

std::unique_ptr<platform::TPopupMenu> WindowMenus::HostListMenu(platform::IMenus& menus, platform::TComponent* owner,
                                                                HostListView& list) {
    std::vector<platform::MenuEntry> entries;
    // `list` is held by reference and must outlive the menu; its selected row is read at the
    // click.
    entries.push_back(platform::MenuEntry::Item(kHostSettingsCaption, [this, &list] {
                          OpenHostSettingsOfSelected(list);
                      }).AsDefault());
    return menus.CreatePopupMenu(owner, std::move(entries));
}

void WindowMenus::OpenHostSettingsOfSelected(const HostListView& list) {
    const int selected = list.SelectedIndex();
    if (selected >= 0 && selected < list.Count() && actions_.openHostSettings) {
        // A copy: the dialog dispatches events, and a handler among them may change the list.
        actions_.openHostSettings(std::string(list.At(selected)));
    }
}

std::optional<std::string> WindowMenus::HostForSettings() const {
    // The order here is the priority: with index -1 on Hosts and 1 on StatusHosts, the second
    // list's row 1 is returned.
    for (const HostListView* list : {&lists_.Hosts(), &lists_.StatusHosts()}) {
        const int selected = list->SelectedIndex();
        if (selected >= 0 && selected < list->Count()) {
            return std::string(list->At(selected));
        }
    }
    if (lists_.Hosts().Count() > 0) {
        return std::string(lists_.Hosts().At(0));
    }
    return std::nullopt;
}

void WindowMenus::ToggleStartAtLogin() {
    // A failed Turn needs no undoing here, as the item's tick asks IsOn again.
    const bool on = !startAtLogin_->IsOn();
    const platform::IStartAtLogin::Outcome outcome = startAtLogin_->Turn(on);
    if (!outcome.done) {
        dialogs_.Warning(std::string(on ? "Quorvik could not be set to start at login: "
                                        : "Quorvik could not stop starting at login: ") +
                             outcome.problem,
                         "Quorvik");
    }
}

} // namespace quorvik
