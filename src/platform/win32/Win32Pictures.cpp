#include "platform/win32/Win32Pictures.h"

#include "platform/TrafficLight.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvik::win32 {

namespace {

using platform::Picture;
namespace traffic_light = platform::traffic_light;

// The colour image, one 32-bit pixel each (blue, green, red, unused), rows from the top: black
// wherever the icon is transparent, as the mask requires.
std::vector<std::uint32_t> ColourBits(const traffic_light::Pixels& pixels) {
    std::vector<std::uint32_t> bits;
    bits.reserve(static_cast<std::size_t>(pixels.Size() * pixels.Size()));
    for (int y = 0; y < pixels.Size(); ++y) {
        for (int x = 0; x < pixels.Size(); ++x) {
            const traffic_light::Ink ink = pixels.At(x, y);
            const traffic_light::Colour colour =
                traffic_light::kPalette[ink == traffic_light::kTransparent ? traffic_light::kBlack : ink];
            bits.push_back(std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue);
        }
    }
    return bits;
}

// The mask, one bit a pixel, set where the icon is transparent; each row fills whole 16-bit words,
// as CreateBitmap expects.
std::vector<std::uint8_t> MaskBits(const traffic_light::Pixels& pixels) {
    const int stride = (pixels.Size() + 15) / 16 * 2;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride * pixels.Size()), 0);
    for (int y = 0; y < pixels.Size(); ++y) {
        for (int x = 0; x < pixels.Size(); ++x) {
            if (pixels.At(x, y) == traffic_light::kTransparent) {
                bits[static_cast<std::size_t>(y * stride + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return bits;
}

HICON DrawIcon(Picture picture, int size) {
    const traffic_light::Pixels pixels = traffic_light::Draw(picture, size);
    const std::vector<std::uint32_t> colourBits = ColourBits(pixels);
    const std::vector<std::uint8_t> maskBits = MaskBits(pixels);

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size; // rows from the top
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;

    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, size, size);
    SetDIBits(screen, colour, 0, static_cast<UINT>(size), colourBits.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, maskBits.data());

    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    // The icon keeps copies of both bitmaps.
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

using IconSet = std::array<HICON, traffic_light::kPictures.size()>;

} // namespace

HICON IconHandle(Picture picture, IconSize size) {
    // Each drawn when first asked for, so that start-up makes only the icons it shows (a made
    // icon costs about a millisecond under Wine), and kept until the process ends, when the
    // system takes them back.
    static IconSet large{};
    static IconSet small{};
    IconSet& icons = size == IconSize::Large ? large : small;
    const std::size_t at = traffic_light::IndexOf(picture);
    if (at >= icons.size()) {
        return nullptr;
    }
    if (!icons[at]) {
        icons[at] = DrawIcon(traffic_light::kPictures[at], size == IconSize::Large ? 32 : 16);
    }
    return icons[at];
}

} // namespace quorvik::win32
