/*
 * Turns a traffic light picture into the complete bytes of an ICO or an SVG file, returned as
 * strings without touching the disk. For the ICO, each size is drawn to pixels and packed into a
 * bitmap, and a directory with sizes and offsets is then put in front of the finished images. The
 * SVG is built straight from the boxes, lamps and palette that describe the light, not from
 * pixels. Nothing but the picture and those constants enters the output, so equal input gives
 * equal bytes.
 */
#include "IconFiles.h"

#include "platform/TrafficLight.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace quorvik::icons {

namespace {

namespace traffic_light = platform::traffic_light;

// Writes the low byte first, as the ICO format requires, whatever the byte order of the machine:
// 0x1234 becomes 34 12. Put32 keeps that order by sending its low half first.
void Put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

// One image of the icon: a bitmap header of twice the height (colour and mask), the palette, the
// colour rows at four bits a pixel and the mask rows at one bit, each row from the bottom and
// padded to whole 32-bit words.
std::string IconImage(platform::Picture picture, int size) {
    const traffic_light::Pixels pixels = traffic_light::Draw(picture, size);
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(2 * size));
    Put16(out, 1); // planes
    Put16(out, 4); // bits a pixel
    Put32(out, 0); // not compressed
    Put32(out, 0); // image size, which may be left out when not compressed
    Put32(out, 0); // pixels a metre, across and down
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(traffic_light::kPalette.size()));
    Put32(out, 0); // every colour matters
    // Entries are stored blue first with a zero fourth byte. Their order must stay that of
    // kPalette, because the pixel rows store inks as indexes into it.
    for (const traffic_light::Colour& colour : traffic_light::kPalette) {
        out += static_cast<char>(colour.blue);
        out += static_cast<char>(colour.green);
        out += static_cast<char>(colour.red);
        out += '\0';
    }
    // The outer remainder keeps a row that is already whole from gaining four bytes. At size 16 a
    // colour row has 8 bytes and gains none, while a mask row has 2 and gains 2.
    const auto padded = [](std::string& row) { row.append((4 - row.size() % 4) % 4, '\0'); };
    std::string colours;
    std::string mask;
    for (int y = size - 1; y >= 0; --y) {
        std::string colourRow;
        // Two pixels go into each byte, so size must be even: an odd one would ask for a column
        // beyond the last.
        for (int x = 0; x < size; x += 2) {
            const auto index = [&](int column) {
                const traffic_light::Ink ink = pixels.At(column, y);
                // Where the mask bit is set, Windows combines the colour with the background by
                // exclusive or. Black leaves the background as it is; another colour would tint
                // it.
                return ink == traffic_light::kTransparent ? traffic_light::kBlack : ink;
            };
            // The left pixel takes the high four bits: inks 2 and 5 give 0x25.
            colourRow += static_cast<char>(index(x) << 4 | index(x + 1));
        }
        padded(colourRow);
        colours += colourRow;
        std::string maskRow(static_cast<std::size_t>((size + 7) / 8), '\0');
        for (int x = 0; x < size; ++x) {
            if (pixels.At(x, y) == traffic_light::kTransparent) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                maskRow[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
            }
        }
        padded(maskRow);
        mask += maskRow;
    }
    return out + colours + mask;
}

std::string Hex(traffic_light::Ink ink) {
    const traffic_light::Colour colour = traffic_light::kPalette[ink];
    // Exactly enough for "#", six digits and the closing null, given channels of at most 255.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

// The result must end in "/>" with nothing after it, since SvgFile inserts an attribute two
// characters before the end.
std::string Rect(int left, int top, int width, int height, traffic_light::Ink ink) {
    return "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" + Hex(ink) + "\"/>";
}

} // namespace

std::string IcoFile(platform::Picture picture) {
    std::vector<std::string> images;
    for (int size : traffic_light::kSizes) {
        images.push_back(IconImage(picture, size));
    }
    std::string out;
    Put16(out, 0); // reserved
    Put16(out, 1); // an icon, not a cursor
    Put16(out, static_cast<std::uint16_t>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image, so at 38 for two
    // images. With 16 palette entries the 32-pixel image takes 104 + 512 + 128 = 744 bytes, which
    // puts the next one at 782.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Relies on images having been filled in the order of kSizes.
        const int size = traffic_light::kSizes[i];
        // Width and height have one byte each; 256 would wrap to 0, which the format reads as 256.
        out += static_cast<char>(size);
        out += static_cast<char>(size);
        out += static_cast<char>(traffic_light::kPalette.size());
        out += '\0';
        Put16(out, 1); // planes
        Put16(out, 4); // bits a pixel
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    // The images must follow in directory order and without gaps, or the offsets written above
    // would point to the wrong bytes.
    for (const std::string& image : images) {
        out += image;
    }
    return out;
}

std::string SvgFile(platform::Picture picture) {
    constexpr int kSize = traffic_light::kSizes[0];
    constexpr int unit = kSize / traffic_light::kGrid;
    constexpr int outline = traffic_light::kOutlinePixels;
    const traffic_light::Box& body = traffic_light::kBody;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!-- Quorvik's icon: the traffic light as the program draws it at 32 by 32 pixels. Made\n"
                      "     by tools/icon-files from the program's own description of the light: change that\n"
                      "     and run data/render-icons.sh, rather than editing this file. -->\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kSize) + "\" height=\"" +
           std::to_string(kSize) + "\" viewBox=\"0 0 " + std::to_string(kSize) + " " + std::to_string(kSize) +
           "\">\n  <title>Quorvik</title>\n  <g shape-rendering=\"crispEdges\">\n";
    out += "    " +
           Rect(body.left * unit, body.top * unit, body.width * unit, body.height * unit, traffic_light::kOutline) +
           "\n";
    // Painted over the first rectangle, leaving a border of outline pixels on each side; hence
    // twice that amount comes off the width and height.
    out += "    " +
           Rect(body.left * unit + outline, body.top * unit + outline, body.width * unit - 2 * outline,
                body.height * unit - 2 * outline, traffic_light::kInside) +
           "\n  </g>\n";
    for (const traffic_light::Lamp& lamp : traffic_light::kLamps) {
        const bool lit = lamp.litIn == picture;
        // The disc's width alone sets the circle. With a unit of 2, a disc at left 6 and 4 wide
        // gets radius 4 and its centre at x = 16.
        const int radius = lamp.disc.width * unit / 2;
        out += "  <circle cx=\"" + std::to_string(lamp.disc.left * unit + radius) + "\" cy=\"" +
               std::to_string(lamp.disc.top * unit + radius) + "\" r=\"" + std::to_string(radius) + "\" fill=\"" +
               Hex(lit ? lamp.bright : lamp.dim) + "\"/>\n";
    }
    // A second pass, because SVG paints in document order and the glint has to lie on top of its
    // lamp.
    for (const traffic_light::Lamp& lamp : traffic_light::kLamps) {
        if (lamp.litIn == picture && unit > 1) {
            const traffic_light::Box& glint = traffic_light::kGlint;
            std::string rect = Rect((lamp.disc.left + glint.left) * unit, (lamp.disc.top + glint.top) * unit,
                                    glint.width * unit, glint.height * unit, traffic_light::kGlintInk);
            // The lamps stay outside the crisp-edged group so that their curves are smoothed, so
            // the glint needs the attribute itself.
            rect.insert(rect.size() - 2, " shape-rendering=\"crispEdges\"");
            out += "  " + rect + "\n";
        }
    }
    return out + "</svg>\n";
}

} // namespace quorvik::icons
