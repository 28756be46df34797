#include "platform/qt/QtPictures.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace quorvik::qt {
namespace {

using platform::Picture;

// Colours of the classic 16-colour palette, so the pictures keep the look of 16-colour icons.
const QColor kBlack(0, 0, 0);
const QColor kDarkGray(128, 128, 128);
const QColor kDarkRed(128, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kOlive(128, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kDarkGreen(0, 128, 0);
const QColor kGreen(0, 255, 0);
const QColor kWhite(255, 255, 255);

enum class Lamp { Red, Yellow, Green };

struct LampColours {
    QColor dim;
    QColor bright;
};

LampColours ColoursOf(Lamp lamp) {
    switch (lamp) {
    case Lamp::Red:
        return {kDarkRed, kRed};
    case Lamp::Yellow:
        return {kOlive, kYellow};
    case Lamp::Green:
        return {kDarkGreen, kGreen};
    }
    return {kBlack, kBlack};
}

// The layout is drawn on a 16-pixel grid and doubled for the large image, so both sizes show the
// same light without scaling artefacts.
QImage DrawTrafficLight(int size, const Lamp* lit) {
    const int unit = size / 16;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setPen(kDarkGray);
    painter.setBrush(kBlack);
    painter.drawRect(5 * unit, 0, 6 * unit - 1, 16 * unit - 1);

    constexpr std::array<Lamp, 3> kTopToBottom{Lamp::Red, Lamp::Yellow, Lamp::Green};
    for (int row = 0; row < 3; ++row) {
        const Lamp lamp = kTopToBottom[row];
        const LampColours colours = ColoursOf(lamp);
        const bool isLit = lit && *lit == lamp;
        const QRect bulb(6 * unit, (1 + 5 * row) * unit, 4 * unit, 4 * unit);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isLit ? colours.bright : colours.dim);
        painter.drawEllipse(bulb);
        if (isLit && unit > 1) {
            // A small glint makes the lit lamp stand out from the dim ones at a glance.
            painter.fillRect(bulb.left() + 2, bulb.top() + 2, unit, unit, kWhite);
        }
    }
    return image;
}

QIcon DrawIcon(const Lamp* lit) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(DrawTrafficLight(32, lit)));
    icon.addPixmap(QPixmap::fromImage(DrawTrafficLight(16, lit)));
    return icon;
}

struct PictureCache {
    QIcon unlit;
    QIcon red;
    QIcon yellow;
    QIcon green;
};

PictureCache* BuildCache() {
    const Lamp red = Lamp::Red;
    const Lamp yellow = Lamp::Yellow;
    const Lamp green = Lamp::Green;
    return new PictureCache{DrawIcon(nullptr), DrawIcon(&red), DrawIcon(&yellow), DrawIcon(&green)};
}

} // namespace

QIcon IconFor(platform::Picture picture) {
    // Drawn once and kept for the whole process. It is never destroyed, so no pixmap is torn down
    // at exit after the application object has already gone.
    static const PictureCache* const cache = BuildCache();
    switch (picture) {
    case Picture::TrafficLightUnlit:
        return cache->unlit;
    case Picture::TrafficLightRed:
        return cache->red;
    case Picture::TrafficLightYellow:
        return cache->yellow;
    case Picture::TrafficLightGreen:
        return cache->green;
    case Picture::None:
        break;
    }
    return QIcon();
}

} // namespace quorvik::qt
