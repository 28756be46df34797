#pragma once

#include "platform/Widgets.h"

#include <QLabel>

namespace quorvik::qt {

// An image control showing one of Quorvik's pictures at 32x32.
class QtImage : public platform::IImage {
public:
    QtImage(QLabel& label, platform::Picture initial);
    platform::Picture CurrentPicture() const override { return picture_; }

private:
    void ShowPicture(platform::Picture picture) override;
    QLabel& label_;
    platform::Picture picture_ = platform::Picture::None;
};

} // namespace quorvik::qt
