#include "support/FakeWidgets.h"

#include <algorithm>
#include <stdexcept>

namespace quorvik::test {

void FakeHostList::EndInsertRow() {
    const std::string name(rows_->At(changedRow_));
    if (beforeAdd) {
        beforeAdd(name);
    }
    items_.insert(items_.begin() + changedRow_, name);
}

void FakeHostList::EndRemoveRow() {
    items_.erase(items_.begin() + changedRow_);
}

void FakeHostList::EndReset() {
    items_.clear();
    for (int row = 0; row < rows_->Count(); ++row) {
        if (beforeAdd) {
            beforeAdd(std::string(rows_->At(row)));
        }
        items_.emplace_back(rows_->At(row));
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

void FakeHostList::UserRightClick(const std::string& name, int x, int y) {
    UserSelect(name);
    if (onContextMenu_) {
        onContextMenu_(x, y);
    }
}

void FakeHostList::UserDoubleClick(const std::string& name) {
    UserSelect(name);
    if (onDoubleClick_) {
        onDoubleClick_();
    }
}

std::string FakeHostList::ToolTip(const std::string& name) const {
    auto it = std::find(items_.begin(), items_.end(), name);
    if (it == items_.end()) {
        throw std::invalid_argument("no such entry: " + name);
    }
    return ToolTip(static_cast<int>(it - items_.begin()));
}

} // namespace quorvik::test
