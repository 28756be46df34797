#include "platform/qt/QtPictures.h"

#include "platform/TrafficLight.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <array>
#include <cstddef>

namespace quorvik::qt {
namespace {

using platform::Picture;
namespace traffic_light = platform::traffic_light;

QImage ImageOf(Picture picture, int size) {
    const traffic_light::Pixels pixels = traffic_light::Draw(picture, size);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const traffic_light::Ink ink = pixels.At(x, y);
            if (ink != traffic_light::kTransparent) {
                const traffic_light::Colour colour = traffic_light::kPalette[ink];
                image.setPixelColor(x, y, QColor(colour.red, colour.green, colour.blue));
            }
        }
    }
    return image;
}

QIcon IconOf(Picture picture) {
    QIcon icon;
    for (int size : traffic_light::kSizes) {
        icon.addPixmap(QPixmap::fromImage(ImageOf(picture, size)));
    }
    return icon;
}

using IconSet = std::array<QIcon, traffic_light::kPictures.size()>;

const IconSet* DrawIconSet() {
    auto* icons = new IconSet;
    for (std::size_t i = 0; i < icons->size(); ++i) {
        (*icons)[i] = IconOf(traffic_light::kPictures[i]);
    }
    return icons;
}

} // namespace

QIcon IconFor(platform::Picture picture) {
    // Drawn once and kept for the whole process. It is never destroyed, so no pixmap is torn down
    // at exit after the application object has already gone.
    static const IconSet* const icons = DrawIconSet();
    const std::size_t at = traffic_light::IndexOf(picture);
    return at < icons->size() ? (*icons)[at] : QIcon();
}

} // namespace quorvik::qt
