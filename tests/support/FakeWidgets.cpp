#include "support/FakeWidgets.h"

#include <algorithm>
#include <stdexcept>

namespace quorvik::test {

void FakeHostList::Add(const std::string& name) {
    if (beforeAdd) {
        beforeAdd(name);
    }
    auto at = std::upper_bound(items_.begin(), items_.end(), name, platform::HostListLess);
    const int index = static_cast<int>(at - items_.begin());
    items_.insert(at, name);
    if (selected_ >= index) {
        ++selected_;
    }
}

void FakeHostList::RemoveAt(int index) {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list index out of bounds");
    }
    items_.erase(items_.begin() + index);
    if (selected_ == index) {
        selected_ = -1;
    } else if (selected_ > index) {
        --selected_;
    }
}

void FakeHostList::UserSelect(int index) {
    selected_ = index;
    if (onClick_) {
        onClick_();
    }
}

void FakeHostList::UserSelect(const std::string& name) {
    auto it = std::find(items_.begin(), items_.end(), name);
    if (it == items_.end()) {
        throw std::invalid_argument("no such entry: " + name);
    }
    UserSelect(static_cast<int>(it - items_.begin()));
}

} // namespace quorvik::test
