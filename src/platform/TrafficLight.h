#pragma once

#include "platform/Picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvik::platform::traffic_light {

// The traffic light that every picture of Quorvik shows: the status light, the window's and the
// program's icon, the notification icon and the menu's icon files. Each backend draws the pixels
// that Draw() gives, and the icon files are written from the same description, so that they all
// show the same light.

struct Colour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// The classic 16-colour palette, in the order of its indexes, so that the pictures keep the look
// of 16-colour icons; the icon files store their pixels as indexes into it.
inline constexpr std::array<Colour, 16> kPalette{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

enum Ink : std::uint8_t {
    kBlack = 0,
    kDarkRed = 1,
    kDarkGreen = 2,
    kOlive = 3,
    kDarkGrey = 8,
    kRed = 9,
    kGreen = 10,
    kYellow = 11,
    kWhite = 15,
    kTransparent = 0xFF, // not a palette index: nothing is drawn there
};

// Every picture of the light, in the order of their values; Picture::None shows nothing.
inline constexpr std::array<Picture, 4> kPictures{Picture::TrafficLightUnlit, Picture::TrafficLightRed,
                                                  Picture::TrafficLightYellow, Picture::TrafficLightGreen};

// Where a picture stands in kPictures; kPictures.size() for Picture::None.
constexpr std::size_t IndexOf(Picture picture) {
    std::size_t at = 0;
    while (at < kPictures.size() && kPictures[at] != picture) {
        ++at;
    }
    return at;
}

// Every picture comes in these sizes: 32 by 32 for the window and the Status page, 16 by 16 for
// the title bar and the notification area.
inline constexpr std::array<int, 2> kSizes{32, 16};

// The picture is laid out on a grid of 16 by 16 units, so that both sizes show the same light
// without scaling artefacts: a unit is one pixel of the small picture and two of the large one.
inline constexpr int kGrid = 16;

struct Box {
    int left;
    int top;
    int width;
    int height;
};

// The body: a black box with a dark grey outline one pixel wide at every size.
inline constexpr Box kBody{5, 0, 6, 16};
inline constexpr int kOutlinePixels = 1;
inline constexpr Ink kOutline = kDarkGrey;
inline constexpr Ink kInside = kBlack;

struct Lamp {
    Picture litIn; // the picture in which this lamp is lit
    Box disc;      // the square the round lamp fills
    Ink dim;
    Ink bright;
};

// Red at the top, yellow in the middle, green at the bottom.
inline constexpr std::array<Lamp, 3> kLamps{{
    {Picture::TrafficLightRed, {6, 1, 4, 4}, kDarkRed, kRed},
    {Picture::TrafficLightYellow, {6, 6, 4, 4}, kOlive, kYellow},
    {Picture::TrafficLightGreen, {6, 11, 4, 4}, kDarkGreen, kGreen},
}};

// A small glint makes the lit lamp stand out from the dim ones at a glance: one unit, one unit in
// from the corner of the lamp's square, drawn only where a unit is more than one pixel.
inline constexpr Box kGlint{1, 1, 1, 1};
inline constexpr Ink kGlintInk = kWhite;

// One picture at one size: rows from the top, each pixel an Ink.
class Pixels {
public:
    explicit Pixels(int size) : size_(size), inks_(static_cast<std::size_t>(size * size), kTransparent) {}

    int Size() const { return size_; }
    Ink At(int x, int y) const { return inks_[Index(x, y)]; }
    void Set(int x, int y, Ink ink) { inks_[Index(x, y)] = ink; }

    bool operator==(const Pixels&) const = default;

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * size_ + x); }

    int size_;
    std::vector<Ink> inks_;
};

// The picture at that size, one of kSizes; Picture::None gives a transparent square.
inline Pixels Draw(Picture picture, int size) {
    Pixels pixels(size);
    if (picture == Picture::None) {
        return pixels;
    }
    const int unit = size / kGrid;
    const Box body{kBody.left * unit, kBody.top * unit, kBody.width * unit, kBody.height * unit};
    for (int y = body.top; y < body.top + body.height; ++y) {
        for (int x = body.left; x < body.left + body.width; ++x) {
            const bool edge = x < body.left + kOutlinePixels || x >= body.left + body.width - kOutlinePixels ||
                              y < body.top + kOutlinePixels || y >= body.top + body.height - kOutlinePixels;
            pixels.Set(x, y, edge ? kOutline : kInside);
        }
    }
    for (const Lamp& lamp : kLamps) {
        const bool lit = lamp.litIn == picture;
        const int left = lamp.disc.left * unit;
        const int top = lamp.disc.top * unit;
        const int side = lamp.disc.width * unit;
        // A pixel belongs to the lamp when its centre lies inside the circle that fills the square
        // (in half pixels, so that the test is exact).
        for (int y = top; y < top + side; ++y) {
            for (int x = left; x < left + side; ++x) {
                const int dx = 2 * (x - left) + 1 - side;
                const int dy = 2 * (y - top) + 1 - side;
                if (dx * dx + dy * dy <= side * side) {
                    pixels.Set(x, y, lit ? lamp.bright : lamp.dim);
                }
            }
        }
        if (lit && unit > 1) {
            for (int y = top + kGlint.top * unit; y < top + (kGlint.top + kGlint.height) * unit; ++y) {
                for (int x = left + kGlint.left * unit; x < left + (kGlint.left + kGlint.width) * unit; ++x) {
                    pixels.Set(x, y, kGlintInk);
                }
            }
        }
    }
    return pixels;
}

} // namespace quorvik::platform::traffic_light
