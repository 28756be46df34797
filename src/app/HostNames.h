#pragma once

#include "platform/Widgets.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik {

// The order of both host lists: letters compare without regard to ASCII case, ties break on the
// bytes, so the order is total and a name stands at the same index in every list.
bool HostListLess(std::string_view a, std::string_view b);

// The names of the host lists, in that order, each byte for byte as it was added. They lie back to
// back in one buffer with the end of each beside it: at a million hosts a string object for each
// name in each list was most of the program's memory.
class HostNames : public platform::IHostNameRows {
public:
    int Count() const override { return static_cast<int>(ends_.size()); }
    // Throws std::out_of_range for a row that is not there.
    std::string_view At(int row) const override;

    // Where Insert would place the name: after any equal names, so that a name added twice keeps
    // the order in which it came.
    int PlaceOf(std::string_view name) const;
    // Throws std::length_error when the names would outgrow the store.
    void CheckRoomFor(std::size_t moreBytes) const;
    void InsertAt(int row, std::string_view name);
    // Throws std::out_of_range for a row that is not there.
    void RemoveAt(int row);
    // Replaces every name with these, sorted (stably) into the list's order.
    void Assign(std::vector<std::string_view> names);

private:
    std::uint32_t BeginOf(std::size_t row) const { return row == 0 ? 0 : ends_[row - 1]; }
    void CheckRow(int row) const;

    std::string bytes_;
    std::vector<std::uint32_t> ends_; // where each row's name ends in bytes_
};

} // namespace quorvik
