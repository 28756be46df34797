#include "platform/qt/QtHostList.h"

#include "platform/qt/HostListBox.h"

#include <algorithm>
#include <stdexcept>

namespace quorvik::qt {

QtHostList::QtHostList(HostListBox& box, const platform::ExceptionGuard& guard) : box_(box), guard_(guard) {}

void QtHostList::Add(const std::string& name) {
    // After any equal names, so a name added twice keeps the order in which it came.
    const std::vector<std::string>& names = box_.Hosts().Names();
    const auto at = std::upper_bound(names.begin(), names.end(), name, platform::HostListLess);
    box_.Hosts().Insert(static_cast<int>(at - names.begin()), name);
}

void QtHostList::AddAll(const std::vector<std::string>& names) {
    if (Count() > 0) {
        IHostList::AddAll(names); // one at a time, so that a selection stays on its entry
        return;
    }
    // Stable, so that a name added twice keeps the order in which it came, as with Add.
    std::vector<std::string> sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), platform::HostListLess);
    box_.Hosts().Assign(std::move(sorted));
}

void QtHostList::RemoveAt(int index) {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list index out of bounds");
    }
    const bool removesSelected = index == box_.SelectedRow();
    box_.Hosts().Remove(index);
    if (removesSelected) {
        // Qt would move the current entry to a neighbour; the list must be left with no selection.
        box_.selectionModel()->clear();
    }
}

const std::string& QtHostList::At(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list index out of bounds");
    }
    return box_.Hosts().Names()[static_cast<std::size_t>(index)];
}

int QtHostList::Count() const {
    return static_cast<int>(box_.Hosts().Names().size());
}

int QtHostList::SelectedIndex() const {
    return box_.SelectedRow();
}

void QtHostList::SetOnClick(std::function<void()> handler) {
    box_.SetOnUserSelect(guard_.Wrap(std::move(handler)));
}

} // namespace quorvik::qt
