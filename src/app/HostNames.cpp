#include "app/HostNames.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quorvik {

bool HostListLess(std::string_view a, std::string_view b) {
    if (ascii::LessIgnoringCase(a, b)) {
        return true;
    }
    return !ascii::LessIgnoringCase(b, a) && a < b;
}

void HostNames::CheckRoomFor(std::size_t moreBytes) const {
    if (moreBytes > std::numeric_limits<std::uint32_t>::max() - bytes_.size()) {
        throw std::length_error("too many host names");
    }
}

void HostNames::CheckRow(int row) const {
    if (row < 0 || row >= Count()) {
        throw std::out_of_range("list index out of bounds");
    }
}

std::string_view HostNames::At(int row) const {
    CheckRow(row);
    const auto index = static_cast<std::size_t>(row);
    const std::uint32_t begin = BeginOf(index);
    return std::string_view(bytes_).substr(begin, ends_[index] - begin);
}

int HostNames::PlaceOf(std::string_view name) const {
    int low = 0;
    int high = Count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (HostListLess(name, At(middle))) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

void HostNames::InsertAt(int row, std::string_view name) {
    if (row < 0 || row > Count()) {
        throw std::out_of_range("list index out of bounds");
    }
    CheckRoomFor(name.size());
    const auto index = static_cast<std::size_t>(row);
    const std::uint32_t begin = BeginOf(index);
    bytes_.insert(begin, name);
    const auto size = static_cast<std::uint32_t>(name.size());
    ends_.insert(ends_.begin() + row, begin + size);
    for (std::size_t later = index + 1; later < ends_.size(); ++later) {
        ends_[later] += size;
    }
}

void HostNames::RemoveAt(int row) {
    CheckRow(row);
    const auto index = static_cast<std::size_t>(row);
    const std::uint32_t begin = BeginOf(index);
    const std::uint32_t size = ends_[index] - begin;
    bytes_.erase(begin, size);
    ends_.erase(ends_.begin() + row);
    for (std::size_t later = index; later < ends_.size(); ++later) {
        ends_[later] -= size;
    }
}

void HostNames::Assign(std::vector<std::string_view> names) {
    std::stable_sort(names.begin(), names.end(), HostListLess);
    std::size_t total = 0;
    for (const std::string_view name : names) {
        total += name.size();
    }
    // The old names go first and the new ones are held at their exact size, so that a large list
    // is never held twice nor with room to spare.
    bytes_ = std::string();
    ends_ = std::vector<std::uint32_t>();
    CheckRoomFor(total);
    bytes_.reserve(total);
    ends_.reserve(names.size());
    for (const std::string_view name : names) {
        bytes_ += name;
        ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    }
}

} // namespace quorvik
