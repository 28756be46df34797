#include "settings/SectionIndex.h"

#include "platform/AsciiText.h"

namespace quorvik {

std::uint32_t SectionIndex::Hash(std::string_view name) {
    // FNV-1a over the lower-cased bytes.
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(ascii::ToLower(c));
        hash *= 16777619u;
    }
    return hash;
}

bool SectionIndex::SameName(std::string_view a, std::string_view b) {
    return ascii::EqualIgnoringCase(a, b);
}

void SectionIndex::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{0, 0});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& each : old) {
        if (each.position == 0) {
            continue;
        }
        std::size_t slot = each.hash & mask;
        while (slots_[slot].position != 0) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = each;
    }
}

} // namespace quorvik
