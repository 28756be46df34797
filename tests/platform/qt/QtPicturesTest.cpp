#include "support/qt/QtTestApplication.h"

#include "platform/TrafficLight.h"
#include "platform/qt/QtPictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstdlib>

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

TEST(QtPicturesTest, EachLightHasBothSizesAndOnlyItsOwnLampLit) {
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

// Pixel for pixel the traffic light's description: its colours where it draws, clear elsewhere.
void ExpectDescribed(const QImage& image, Picture picture, int size) {
    namespace traffic_light = platform::traffic_light;
    ASSERT_EQ(image.size(), QSize(size, size));
    const traffic_light::Pixels described = traffic_light::Draw(picture, size);
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const traffic_light::Ink ink = described.At(x, y);
            const QColor shown = image.pixelColor(x, y);
            if (ink == traffic_light::kTransparent) {
                wrong += shown.alpha() != 0;
            } else {
                const traffic_light::Colour colour = traffic_light::kPalette[ink];
                wrong += shown != QColor(colour.red, colour.green, colour.blue);
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels that differ from the description at size " << size;
}

TEST(QtPicturesTest, EveryPictureIsTheDescribedLightAtBothSizes) {
    for (Picture picture : {Picture::TrafficLightUnlit, Picture::TrafficLightRed, Picture::TrafficLightYellow,
                            Picture::TrafficLightGreen}) {
        SCOPED_TRACE(static_cast<int>(picture));
        for (int size : {16, 32}) {
            ExpectDescribed(ImageOf(picture, size), picture, size);
        }
    }
}

// The Windows executable's icon, as another program's reader sees the committed file.
TEST(QtPicturesTest, TheExecutablesIconFileShowsTheGreenLightAsTheProgramDrawsIt) {
    const char* source = std::getenv("QUORVIK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    QImageReader reader(QString::fromLocal8Bit(source) + QStringLiteral("/data/icons/quorvik.ico"));
    ASSERT_EQ(reader.imageCount(), 2) << reader.errorString().toStdString();
    QList<int> sizes;
    do {
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        sizes.append(image.width());
        EXPECT_EQ(image, ImageOf(Picture::TrafficLightGreen, image.width())) << "size " << image.width();
    } while (reader.jumpToNextImage());
    EXPECT_EQ(sizes, (QList<int>{32, 16}));
}

TEST(QtPicturesTest, NoneIsEmptyAndTheOthersAreDrawnOnce) {
    EXPECT_TRUE(IconFor(Picture::None).isNull());
    EXPECT_EQ(IconFor(Picture::TrafficLightGreen).cacheKey(), IconFor(Picture::TrafficLightGreen).cacheKey());
    EXPECT_NE(IconFor(Picture::TrafficLightGreen).cacheKey(), IconFor(Picture::TrafficLightRed).cacheKey());
}

// Blown up for a person to judge the look; kept, not compared.
TEST(QtPicturesTest, SavesAnEnlargedSheetOfThePictures) {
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
