#include "tray/Icon.h"

namespace quorvik {

void TIcon::Assign(const TIcon* source) {
    SetPicture(source ? source->picture_ : platform::Picture::None);
}

void TIcon::SetPicture(platform::Picture picture) {
    picture_ = picture;
    Changed();
}

void TIcon::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

} // namespace quorvik
