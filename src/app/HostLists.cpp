#include "app/HostLists.h"

#include <array>

namespace quorvik {

HostLists::HostLists(platform::IHostListBox& hostsBox, platform::IHostListBox& statusHostsBox)
    : hostsBox_(hostsBox), statusHostsBox_(statusHostsBox), hosts_(names_, hostsBox),
      statusHosts_(names_, statusHostsBox) {
    hostsBox_.Show(names_);
    statusHostsBox_.Show(names_);
}

template <typename Begin, typename Edit, typename End, typename SelectedAfter>
void HostLists::Change(const Begin& begin, const Edit& edit, const End& end, const SelectedAfter& selectedAfter) {
    const std::array<platform::IHostListBox*, 2> boxes{&hostsBox_, &statusHostsBox_};
    const std::array<int, 2> selected{hostsBox_.SelectedRow(), statusHostsBox_.SelectedRow()};
    for (platform::IHostListBox* box : boxes) {
        begin(*box);
    }
    edit();
    ++version_;
    for (platform::IHostListBox* box : boxes) {
        end(*box);
    }
    // A box may move its selection along with the rows or leave it at its old row: either way it
    // ends where the entry went.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->SelectRow(selected[i] < 0 ? -1 : selectedAfter(selected[i]));
    }
}

void HostLists::Add(std::string_view name) {
    names_.CheckRoomFor(name.size()); // before any box hears of the change
    const int row = names_.PlaceOf(name);
    Change([row](platform::IHostListBox& box) { box.BeginInsertRow(row); }, [&] { names_.InsertAt(row, name); },
           [](platform::IHostListBox& box) { box.EndInsertRow(); },
           [row](int selected) { return selected >= row ? selected + 1 : selected; });
}

void HostLists::RemoveAt(int row) {
    names_.At(row); // throws for a row that is not there, before any box hears of the change
    Change([row](platform::IHostListBox& box) { box.BeginRemoveRow(row); }, [&] { names_.RemoveAt(row); },
           [](platform::IHostListBox& box) { box.EndRemoveRow(); },
           [row](int selected) { return selected == row  ? -1
                                        : selected > row ? selected - 1
                                                         : selected; });
}

void HostLists::AddAll(std::vector<std::string_view> names) {
    if (names_.Count() > 0) {
        for (const std::string_view name : names) {
            Add(name); // one at a time, so that a selection stays on its entry
        }
        return;
    }
    Change([](platform::IHostListBox& box) { box.BeginReset(); }, [&] { names_.Assign(std::move(names)); },
           [](platform::IHostListBox& box) { box.EndReset(); }, [](int) { return -1; });
}

} // namespace quorvik
