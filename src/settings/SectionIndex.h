#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvik {

// Finds a section by its name in any ASCII letter case. The update cycle looks up every host when it
// walks the list, so the lookup hashes the name as it is given (no lower-cased copy) into one flat
// table of positions. The table keeps no names and no hashes: the caller says which name stands at
// a position (nameAt), so that a large file costs four bytes a slot, at most half of them in use.
class SectionIndex {
public:
    // Sizes an empty table for that many names, so that filling it never moves what it holds.
    void Reserve(std::size_t names);
    // Remembers the position of the first section of that name; false when the name is known already.
    template <typename NameAt> bool Add(std::string_view name, std::uint32_t position, const NameAt& nameAt);
    template <typename NameAt> std::optional<std::uint32_t> Find(std::string_view name, const NameAt& nameAt) const;
    std::size_t Size() const { return size_; }

private:
    using Slot = std::uint32_t; // position + 1; 0 is an empty slot

    static std::uint32_t Hash(std::string_view name);
    static bool SameName(std::string_view a, std::string_view b);
    // The slot that holds the name, or the empty slot where it would go.
    template <typename NameAt> std::size_t SlotOf(std::string_view name, const NameAt& nameAt) const;
    template <typename NameAt> void Grow(const NameAt& nameAt);
    static std::size_t SlotsFor(std::size_t names);
    // The slot a hash starts at: the table's size need not be a power of two, so that a table
    // sized for its names is no larger than half empty.
    static std::size_t Home(std::uint32_t hash, std::size_t slots) {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * slots) >> 32);
    }
    static std::size_t After(std::size_t slot, std::size_t slots) { return slot + 1 == slots ? 0 : slot + 1; }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

template <typename NameAt> std::size_t SectionIndex::SlotOf(std::string_view name, const NameAt& nameAt) const {
    const std::size_t slots = slots_.size();
    for (std::size_t slot = Home(Hash(name), slots);; slot = After(slot, slots)) {
        const Slot candidate = slots_[slot];
        if (candidate == 0 || SameName(nameAt(candidate - 1), name)) {
            return slot;
        }
    }
}

template <typename NameAt> void SectionIndex::Grow(const NameAt& nameAt) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
    const std::size_t slots = slots_.size();
    for (const Slot each : old) {
        if (each == 0) {
            continue;
        }
        std::size_t slot = Home(Hash(nameAt(each - 1)), slots);
        while (slots_[slot] != 0) {
            slot = After(slot, slots);
        }
        slots_[slot] = each;
    }
}

template <typename NameAt> bool SectionIndex::Add(std::string_view name, std::uint32_t position, const NameAt& nameAt) {
    // At most half full, so that a probe ends soon.
    if ((size_ + 1) * 2 > slots_.size()) {
        Grow(nameAt);
    }
    Slot& slot = slots_[SlotOf(name, nameAt)];
    if (slot != 0) {
        return false;
    }
    slot = position + 1;
    ++size_;
    return true;
}

template <typename NameAt>
std::optional<std::uint32_t> SectionIndex::Find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const Slot slot = slots_[SlotOf(name, nameAt)];
    if (slot == 0) {
        return std::nullopt;
    }
    return slot - 1;
}

} // namespace quorvik
