#include "support/qt/QtTestApplication.h"

#include "platform/qt/QtPictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace quorvik::test {
namespace {

using namespace qt;

using platform::Picture;

// Lamp centres, top to bottom, on the 16-pixel grid the pictures are drawn on.
constexpr int kLampCentreX = 8;
constexpr int kLampCentreY[3] = {3, 8, 13};

QImage ImageOf(Picture picture, int size) {
    return IconFor(picture).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool Bright(QColor colour) {
    return std::max({colour.red(), colour.green(), colour.blue()}) == 255;
}

struct LampCase {
    Picture picture;
    int litRow; // -1: none
    QColor litColour;
};

TEST(PicturesTest, EachLightHasBothSizesAndOnlyItsOwnLampLit) {
    const LampCase cases[] = {
        {Picture::TrafficLightUnlit, -1, {}},
        {Picture::TrafficLightRed, 0, QColor(255, 0, 0)},
        {Picture::TrafficLightYellow, 1, QColor(255, 255, 0)},
        {Picture::TrafficLightGreen, 2, QColor(0, 255, 0)},
    };
    for (const LampCase& lamp : cases) {
        SCOPED_TRACE(static_cast<int>(lamp.picture));
        const QList<QSize> sizes = IconFor(lamp.picture).availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(32, 32)));
        EXPECT_TRUE(sizes.contains(QSize(16, 16)));
        for (int size : {16, 32}) {
            const QImage image = ImageOf(lamp.picture, size);
            ASSERT_EQ(image.size(), QSize(size, size));
            const int scale = size / 16;
            for (int row = 0; row < 3; ++row) {
                // One pixel off the centre, away from the glint of the large picture.
                const QColor colour = image.pixelColor(kLampCentreX * scale, kLampCentreY[row] * scale + scale);
                if (row == lamp.litRow) {
                    EXPECT_EQ(colour, lamp.litColour) << "size " << size << " row " << row;
                } else {
                    EXPECT_FALSE(Bright(colour)) << "size " << size << " row " << row;
                    EXPECT_EQ(colour.alpha(), 255);
                }
            }
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corners stay transparent";
        }
    }
}

TEST(PicturesTest, NoneIsEmptyAndTheOthersAreDrawnOnce) {
    EXPECT_TRUE(IconFor(Picture::None).isNull());
    EXPECT_EQ(IconFor(Picture::TrafficLightGreen).cacheKey(), IconFor(Picture::TrafficLightGreen).cacheKey());
    EXPECT_NE(IconFor(Picture::TrafficLightGreen).cacheKey(), IconFor(Picture::TrafficLightRed).cacheKey());
}

// Blown up for a person to judge the look; kept, not compared.
TEST(PicturesTest, SavesAnEnlargedSheetOfThePictures) {
    constexpr int kZoom = 6;
    QImage sheet(4 * 40 * kZoom, 40 * kZoom, QImage::Format_ARGB32);
    sheet.fill(QColor(192, 192, 192));
    QPainter painter(&sheet);
    const Picture pictures[] = {Picture::TrafficLightUnlit, Picture::TrafficLightRed, Picture::TrafficLightYellow,
                                Picture::TrafficLightGreen};
    for (int i = 0; i < 4; ++i) {
        painter.drawImage(QRect(i * 40 * kZoom, 0, 32 * kZoom, 32 * kZoom), ImageOf(pictures[i], 32));
        painter.drawImage(QRect(i * 40 * kZoom + 33 * kZoom, 0, 16 * kZoom / 2, 16 * kZoom / 2),
                          ImageOf(pictures[i], 16));
    }
    painter.end();
    EXPECT_TRUE(sheet.save(test::ArtifactPath(QStringLiteral("traffic-lights.png"))));
}

} // namespace
} // namespace quorvik::test
