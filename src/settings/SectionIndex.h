#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvik {

// Finds a section by its name in any ASCII letter case. The update cycle looks up every host each
// second, so the lookup hashes the name as it is given (no lower-cased copy) into one flat table of
// positions. The table keeps no names: the caller says which name stands at a position (nameAt), so
// that a large file costs eight bytes a slot and a lookup touches the table and the caller's record.
class SectionIndex {
public:
    // Remembers the position of the first section of that name; false when the name is known already.
    template <typename NameAt> bool Add(std::string_view name, std::uint32_t position, const NameAt& nameAt);
    template <typename NameAt> std::optional<std::uint32_t> Find(std::string_view name, const NameAt& nameAt) const;
    std::size_t Size() const { return size_; }

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t position; // position + 1; 0 is an empty slot
    };

    static std::uint32_t Hash(std::string_view name);
    static bool SameName(std::string_view a, std::string_view b);
    // The slot that holds the name, or the empty slot where it would go.
    template <typename NameAt>
    std::size_t SlotOf(std::string_view name, std::uint32_t hash, const NameAt& nameAt) const;
    void Grow();

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

template <typename NameAt>
std::size_t SectionIndex::SlotOf(std::string_view name, std::uint32_t hash, const NameAt& nameAt) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& candidate = slots_[slot];
        if (candidate.position == 0 || (candidate.hash == hash && SameName(nameAt(candidate.position - 1), name))) {
            return slot;
        }
    }
}

template <typename NameAt> bool SectionIndex::Add(std::string_view name, std::uint32_t position, const NameAt& nameAt) {
    // At most half full, so that a probe ends soon.
    if ((size_ + 1) * 2 > slots_.size()) {
        Grow();
    }
    const std::uint32_t hash = Hash(name);
    Slot& slot = slots_[SlotOf(name, hash, nameAt)];
    if (slot.position != 0) {
        return false;
    }
    slot = {hash, position + 1};
    ++size_;
    return true;
}

template <typename NameAt>
std::optional<std::uint32_t> SectionIndex::Find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const Slot& slot = slots_[SlotOf(name, Hash(name), nameAt)];
    if (slot.position == 0) {
        return std::nullopt;
    }
    return slot.position - 1;
}

} // namespace quorvik
