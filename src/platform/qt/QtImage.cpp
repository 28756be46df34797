#include "platform/qt/QtImage.h"

#include "platform/qt/QtPictures.h"

namespace quorvik::qt {

namespace {
constexpr int kImageSize = 32;
}

QtImage::QtImage(QLabel& label, platform::Picture initial) : label_(label) {
    ShowPicture(initial);
}

void QtImage::ShowPicture(platform::Picture picture) {
    picture_ = picture;
    const QIcon icon = IconFor(picture);
    if (icon.isNull()) {
        label_.clear();
    } else {
        label_.setPixmap(icon.pixmap(kImageSize, kImageSize));
    }
}

} // namespace quorvik::qt
