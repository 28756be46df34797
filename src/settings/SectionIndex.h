#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik {

// Finds a section by its name in any ASCII letter case. The update cycle looks up every host each
// second, so the lookup hashes the name as it is given (no lower-cased copy) into one flat table.
class SectionIndex {
public:
    // Remembers the position of the first section of that name; false when the name is known already.
    bool Add(std::string_view name, std::size_t position);
    std::optional<std::size_t> Find(std::string_view name) const;
    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::string lowerName;
        std::uint64_t hash;
        std::size_t position;
    };

    static std::uint64_t Hash(std::string_view name);
    // The slot that holds the name, or the empty slot where it would go.
    std::size_t SlotOf(std::string_view name, std::uint64_t hash) const;
    void Grow();

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_; // entry number + 1; 0 is an empty slot
};

} // namespace quorvik
