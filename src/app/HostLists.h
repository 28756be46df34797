#pragma once

#include "app/HostNames.h"
#include "platform/Widgets.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace quorvik {

// One of the window's host lists as the logic reads it: the names that both lists share, and this
// list's own selection.
class HostListView {
public:
    HostListView(const HostNames& names, platform::IHostListBox& box) : names_(names), box_(box) {}

    // Valid until the lists next change: keep a copy across anything that can dispatch events.
    // Throws std::out_of_range for an index that is not there.
    std::string_view At(int index) const { return names_.At(index); }
    int Count() const { return names_.Count(); }
    // -1 when nothing is selected.
    int SelectedIndex() const { return box_.SelectedRow(); }
    // Fires when the user selects an entry with the mouse or the keyboard.
    void SetOnClick(std::function<void()> handler) { box_.SetOnUserSelect(std::move(handler)); }
    // The user asks for the selected entry's context menu, to open at a screen point.
    void SetOnContextMenu(std::function<void(int x, int y)> handler) { box_.SetOnContextMenu(std::move(handler)); }
    void SetOnDoubleClick(std::function<void()> handler) { box_.SetOnDoubleClick(std::move(handler)); }

private:
    const HostNames& names_;
    platform::IHostListBox& box_;
};

// Both host lists of the window over one store of names, so that the same name stands at the same
// index in each. A change is made once and shown by both boxes; each box keeps its selection on
// the entry it was on: adding a name leaves the same entry selected, removing the selected entry
// leaves that list with no selection.
class HostLists {
public:
    HostLists(platform::IHostListBox& hostsBox, platform::IHostListBox& statusHostsBox);
    HostLists(const HostLists&) = delete;
    HostLists& operator=(const HostLists&) = delete;

    HostListView& Hosts() { return hosts_; }
    HostListView& StatusHosts() { return statusHosts_; }
    const HostListView& Hosts() const { return hosts_; }
    const HostListView& StatusHosts() const { return statusHosts_; }

    // Places the name at its sorted position in both lists; a name already present is added again.
    void Add(std::string_view name);
    // Throws std::out_of_range for an index that is not there.
    void RemoveAt(int index);
    // Adds each name as Add does. Into empty lists they are sorted once, as start-up's many hosts
    // need: placing 100,000 unsorted names one at a time moved the later names along at every step.
    // The names need to stay valid only during the call.
    void AddAll(std::vector<std::string_view> names);
    // Both boxes ask `textOf` for a row's tooltip when they show it.
    void SetToolTips(const platform::IHostListBox::RowText& textOf) {
        hostsBox_.SetToolTips(textOf);
        statusHostsBox_.SetToolTips(textOf);
    }
    // Changes whenever the names change, so that a result drawn from them can tell it still holds.
    std::uint64_t Version() const { return version_; }

private:
    // Runs `edit` between the boxes' Begin and End calls, then puts each box's selection where
    // `selectedAfter` says the entry it was on now stands.
    template <typename Begin, typename Edit, typename End, typename SelectedAfter>
    void Change(const Begin& begin, const Edit& edit, const End& end, const SelectedAfter& selectedAfter);

    HostNames names_;
    platform::IHostListBox& hostsBox_;
    platform::IHostListBox& statusHostsBox_;
    HostListView hosts_;
    HostListView statusHosts_;
    std::uint64_t version_ = 0;
};

} // namespace quorvik
