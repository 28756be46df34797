#include "settings/SectionIndex.h"

#include "platform/AsciiText.h"

namespace quorvik {

std::uint64_t SectionIndex::Hash(std::string_view name) {
    // FNV-1a over the lower-cased bytes.
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(ascii::ToLower(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

std::size_t SectionIndex::SlotOf(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = slots_[slot];
        if (entry == 0) {
            return slot;
        }
        const Entry& candidate = entries_[entry - 1];
        if (candidate.hash == hash && ascii::EqualIgnoringCase(candidate.lowerName, name)) {
            return slot;
        }
    }
}

bool SectionIndex::Add(std::string_view name, std::size_t position) {
    // At most half full, so that a probe ends soon.
    if ((entries_.size() + 1) * 2 > slots_.size()) {
        Grow();
    }
    const std::uint64_t hash = Hash(name);
    const std::size_t slot = SlotOf(name, hash);
    if (slots_[slot] != 0) {
        return false;
    }
    entries_.push_back({ascii::ToLower(name), hash, position});
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
    return true;
}

std::optional<std::size_t> SectionIndex::Find(std::string_view name) const {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const std::uint32_t entry = slots_[SlotOf(name, Hash(name))];
    if (entry == 0) {
        return std::nullopt;
    }
    return entries_[entry - 1].position;
}

void SectionIndex::Grow() {
    slots_.assign(slots_.empty() ? 16 : slots_.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = entries_[i].hash & mask;
        while (slots_[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

} // namespace quorvik
