#include "settings/SectionIndex.h"

#include "platform/AsciiText.h"

#include <algorithm>

namespace quorvik {

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;

// Up to eight bytes as one word, so that the hash needs no copy of a varying size (a call).
std::uint64_t ShortWord(std::string_view name) {
    const std::size_t size = name.size();
    if (size >= 4) {
        return ascii::HalvesOf(name);
    }
    if (size == 0) {
        return 0;
    }
    const auto byte = [&name](std::size_t at) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(name[at]));
    };
    return byte(0) | (byte(size / 2) << 8) | (byte(size - 1) << 16);
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ ascii::ToLowerEachByte(word)) * kMultiplier;
    return hash ^ (hash >> 32);
}

// Every bit of the input moves every bit of the result, as the table's home slot depends on the
// high ones: a product alone leaves them to the low bytes of the name, which its numbers rarely
// differ in.
std::uint32_t Finish(std::uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53u;
    hash ^= hash >> 33;
    return static_cast<std::uint32_t>(hash);
}

} // namespace

std::uint32_t SectionIndex::Hash(std::string_view name) {
    // Eight lower-cased bytes a step: the update cycle hashes every host's name each second, and a
    // byte at a time cost more than the rest of a lookup. The last word may overlap the one before.
    std::uint64_t hash = (name.size() + 1) * kMultiplier;
    if (name.size() <= 8) {
        return Finish(Mix(hash, ShortWord(name)));
    }
    std::size_t at = 0;
    for (; at + 8 < name.size(); at += 8) {
        hash = Mix(hash, ascii::WordAt(name.data() + at));
    }
    return Finish(Mix(hash, ascii::WordAt(name.data() + name.size() - 8)));
}

bool SectionIndex::SameName(std::string_view a, std::string_view b) {
    return ascii::EqualIgnoringCase(a, b);
}

std::size_t SectionIndex::SlotsFor(std::size_t names) {
    return std::max<std::size_t>(16, names * 2);
}

void SectionIndex::Reserve(std::size_t names) {
    if (size_ == 0 && SlotsFor(names) > slots_.size()) {
        slots_.assign(SlotsFor(names), 0);
    }
}

} // namespace quorvik
