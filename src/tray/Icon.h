#pragma once

#include "platform/Component.h"
#include "platform/Picture.h"

#include <cstdint>

namespace quorvik {

// An icon object: a picture, or none. Every change of it, a copy of the same picture included,
// raises OnChange, so that whoever shows the icon refreshes it.
class TIcon : public platform::TObject {
public:
    TIcon() = default;
    explicit TIcon(platform::Picture picture) : picture_(picture) {}

    bool Empty() const { return picture_ == platform::Picture::None; }
    // The image's handle as the shell record carries it; 0 for the empty icon.
    std::uint32_t Handle() const { return static_cast<std::uint32_t>(picture_); }
    platform::Picture Picture() const { return picture_; }

    // Takes the other icon's picture; from none, the icon becomes empty.
    void Assign(const TIcon* source);
    // The icon read from stored properties.
    void SetPicture(platform::Picture picture);

    platform::TNotifyEvent OnChange;

private:
    void Changed();

    platform::Picture picture_ = platform::Picture::None;
};

} // namespace quorvik
