#include "platform/win32/Win32Pictures.h"

#include <array>

namespace quorvik::win32 {

namespace {

using platform::Picture;

// Colours of the classic 16-colour palette, so the pictures keep the look of 16-colour icons.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kDarkGray = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

enum class Lamp { Red, Yellow, Green };

struct LampColours {
    COLORREF dim;
    COLORREF bright;
};

LampColours ColoursOf(Lamp lamp) {
    switch (lamp) {
    case Lamp::Red:
        return {RGB(128, 0, 0), RGB(255, 0, 0)};
    case Lamp::Yellow:
        return {RGB(128, 128, 0), RGB(255, 255, 0)};
    case Lamp::Green:
        return {RGB(0, 128, 0), RGB(0, 255, 0)};
    }
    return {kBlack, kBlack};
}

// One GDI drawing surface: a bitmap selected into a memory device context.
class Canvas {
public:
    Canvas(HDC screen, int size, bool monochrome)
        : dc_(CreateCompatibleDC(screen)),
          bitmap_(monochrome ? CreateBitmap(size, size, 1, 1, nullptr) : CreateCompatibleBitmap(screen, size, size)),
          previous_(SelectObject(dc_, bitmap_)) {}
    ~Canvas() {
        Unselect();
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HBITMAP Bitmap() const { return bitmap_; }
    void Unselect() {
        if (previous_) {
            SelectObject(dc_, previous_);
            previous_ = nullptr;
        }
    }

    void Fill(int left, int top, int width, int height, COLORREF colour) const {
        const RECT area{left, top, left + width, top + height};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc_, &area, brush);
        DeleteObject(brush);
    }
    // Outline in one colour, inside in another; both edges of the outline lie inside the box.
    void Frame(int left, int top, int width, int height, COLORREF outline, COLORREF inside) const {
        Fill(left, top, width, height, outline);
        Fill(left + 1, top + 1, width - 2, height - 2, inside);
    }
    void Disc(int left, int top, int size, COLORREF colour) const {
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ oldBrush = SelectObject(dc_, brush);
        HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
        // Without a pen the ellipse leaves out its right and bottom edge: one more pixel each way.
        Ellipse(dc_, left, top, left + size + 1, top + size + 1);
        SelectObject(dc_, oldPen);
        SelectObject(dc_, oldBrush);
        DeleteObject(brush);
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

// The same layout as the pictures of the Linux build: drawn on a 16-pixel grid and doubled for the
// large image, so both sizes show the same light. The colour image is black and the mask white
// wherever the icon is transparent.
HICON DrawTrafficLight(int size, const Lamp* lit) {
    const int unit = size / 16;
    HDC screen = GetDC(nullptr);
    HICON icon = nullptr;
    {
        Canvas colour(screen, size, false);
        Canvas mask(screen, size, true);
        colour.Fill(0, 0, size, size, kBlack);
        mask.Fill(0, 0, size, size, kWhite);

        colour.Frame(5 * unit, 0, 6 * unit, 16 * unit, kDarkGray, kBlack);
        mask.Fill(5 * unit, 0, 6 * unit, 16 * unit, kBlack);

        constexpr std::array<Lamp, 3> kTopToBottom{Lamp::Red, Lamp::Yellow, Lamp::Green};
        for (int row = 0; row < 3; ++row) {
            const Lamp lamp = kTopToBottom[row];
            const LampColours colours = ColoursOf(lamp);
            const bool isLit = lit && *lit == lamp;
            const int left = 6 * unit;
            const int top = (1 + 5 * row) * unit;
            colour.Disc(left, top, 4 * unit, isLit ? colours.bright : colours.dim);
            if (isLit && unit > 1) {
                // A small glint makes the lit lamp stand out from the dim ones at a glance.
                colour.Fill(left + 2, top + 2, unit, unit, kWhite);
            }
        }

        // The bitmaps must not be selected into a device context while the icon is made from them.
        colour.Unselect();
        mask.Unselect();
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmColor = colour.Bitmap();
        info.hbmMask = mask.Bitmap();
        icon = CreateIconIndirect(&info);
    }
    ReleaseDC(nullptr, screen);
    return icon;
}

struct IconSet {
    HICON unlit;
    HICON red;
    HICON yellow;
    HICON green;

    HICON Of(Picture picture) const {
        switch (picture) {
        case Picture::TrafficLightUnlit:
            return unlit;
        case Picture::TrafficLightRed:
            return red;
        case Picture::TrafficLightYellow:
            return yellow;
        case Picture::TrafficLightGreen:
            return green;
        case Picture::None:
            break;
        }
        return nullptr;
    }
};

IconSet DrawIconSet(int size) {
    const Lamp red = Lamp::Red;
    const Lamp yellow = Lamp::Yellow;
    const Lamp green = Lamp::Green;
    return {DrawTrafficLight(size, nullptr), DrawTrafficLight(size, &red), DrawTrafficLight(size, &yellow),
            DrawTrafficLight(size, &green)};
}

} // namespace

HICON IconHandle(Picture picture, IconSize size) {
    // Drawn once and kept until the process ends, when the system takes them back.
    static const IconSet large = DrawIconSet(32);
    static const IconSet small = DrawIconSet(16);
    return (size == IconSize::Large ? large : small).Of(picture);
}

} // namespace quorvik::win32
