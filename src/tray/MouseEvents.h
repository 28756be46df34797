#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace quorvik {

// A small set over the members of an enumeration with at most 32 members, one bit each.
template <typename Member> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<Member> members) {
        for (Member member : members) {
            Include(member);
        }
    }

    constexpr void Include(Member member) { bits_ |= Bit(member); }
    constexpr void Exclude(Member member) { bits_ &= ~Bit(member); }
    constexpr bool Contains(Member member) const { return (bits_ & Bit(member)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr void Clear() { bits_ = 0; }

    constexpr TSet operator+(Member member) const {
        TSet result = *this;
        result.Include(member);
        return result;
    }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr std::uint32_t Bit(Member member) { return std::uint32_t{1} << static_cast<unsigned>(member); }

    std::uint32_t bits_ = 0;
};

enum class TShiftStateMember { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateMember>;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseEvent =
    std::function<void(platform::TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(platform::TObject* Sender, TShiftState Shift, int X, int Y)>;

} // namespace quorvik
