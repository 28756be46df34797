#pragma once

#include "platform/Picture.h"

#include <array>
#include <string_view>

namespace quorvik::platform::layout {

// The main window as designed, in pixels at 96 dots per inch and not scaled for other settings:
// what each backend builds and what the layout tests hold each backend's window to.

inline constexpr std::string_view kWindowName = "frmQuorvik";
inline constexpr std::string_view kWindowCaption = "Quorvik";
// The window's font, 8 points at 96 dots per inch: its pixel height holds whatever the screen's
// setting, since every place here is in pixels. A backend whose system lacks the face takes a
// sans font of its own at that height, so that every caption still fits its place.
inline constexpr std::string_view kFontFace = "MS Sans Serif";
inline constexpr int kFontPixelHeight = 11;
// The fixed client area, which the page control fills.
inline constexpr int kClientWidth = 253;
inline constexpr int kClientHeight = 193;

struct PageDesign {
    std::string_view name;
    std::string_view caption; // the tab's text
};

// In tab order; the first is shown at start.
inline constexpr std::array<PageDesign, 3> kPages{{
    {"TabSheet1", "Status"},
    {"TabSheet2", "Hosts"},
    {"TabSheet3", "Debug"},
}};

enum class ControlKind {
    PageControl, // holds the pages, on the window itself
    Panel,       // a frame without a border that holds controls of its own
    HostList,    // a sorted host list box
    Caption,     // a label, as large as its text
    TextField,   // an editable one-line field
    Image,       // a picture, sized to its 32 by 32 image
    Button,
    DebugList, // the log lines: not sorted, nothing to select
};

struct Bounds {
    int left = 0; // left and top within the parent's client area
    int top = 0;
    int width = 0; // a caption's width and height are 0: it takes the size of its text
    int height = 0;
};

struct ControlDesign {
    std::string_view name;
    std::string_view parent; // the window, a page or an earlier panel
    ControlKind kind;
    Bounds place;
    std::string_view caption = {};   // a caption's or a button's text
    Picture picture = Picture::None; // an image's picture at start
    bool visible = true;
    std::string_view names = {}; // a caption: the field it names, for screen readers
};

// In the order the backends create them: a later control lies above an earlier one where they
// overlap, and the keyboard moves through them in this order. The hidden picture sources come
// first, so that the visible controls lie above them.
inline constexpr std::array<ControlDesign, 19> kControls{{
    {"PageControl1", kWindowName, ControlKind::PageControl, {0, 0, kClientWidth, kClientHeight}},
    // Status page
    {"imgGreen", "TabSheet1", ControlKind::Image, {0, 8, 32, 32}, {}, Picture::TrafficLightGreen, false},
    {"imgYellow", "TabSheet1", ControlKind::Image, {0, 9, 32, 32}, {}, Picture::TrafficLightYellow, false},
    {"imgRed", "TabSheet1", ControlKind::Image, {0, 8, 32, 32}, {}, Picture::TrafficLightRed, false},
    {"Panel1", "TabSheet1", ControlKind::Panel, {0, 8, 241, 105}},
    {"lstStatusHosts", "Panel1", ControlKind::HostList, {0, 0, 97, 105}},
    {"Label2", "Panel1", ControlKind::Caption, {104, 8}, "Last Update Attempt:", {}, true, "txtLastUpdate"},
    {"txtLastUpdate", "Panel1", ControlKind::TextField, {112, 24, 121, 21}},
    {"Label3", "Panel1", ControlKind::Caption, {104, 56}, "Points To:", {}, true, "txtPointsTo"},
    {"txtPointsTo", "Panel1", ControlKind::TextField, {112, 72, 89, 21}},
    {"imgStatus", "Panel1", ControlKind::Image, {208, 64, 32, 32}, {}, Picture::TrafficLightUnlit},
    {"Label1", "TabSheet1", ControlKind::Caption, {8, 120}, "Current IP Address:", {}, true, "txtCurrentIP"},
    {"txtCurrentIP", "TabSheet1", ControlKind::TextField, {16, 136, 121, 21}},
    {"cmdUpdate", "TabSheet1", ControlKind::Button, {152, 120, 89, 41}, "Update Host"},
    // Hosts page
    {"lstHosts", "TabSheet2", ControlKind::HostList, {0, 8, 161, 153}},
    {"cmdAdd", "TabSheet2", ControlKind::Button, {168, 8, 75, 41}, "Add"},
    {"cmdEdit", "TabSheet2", ControlKind::Button, {168, 64, 75, 41}, "Edit"},
    {"cmdDelete", "TabSheet2", ControlKind::Button, {168, 120, 75, 41}, "Delete"},
    // Debug page
    {"lstDebug", "TabSheet3", ControlKind::DebugList, {2, 8, 239, 153}},
}};

// The design of the control of that name; naming one the design does not have fails the build.
consteval const ControlDesign& Design(std::string_view name) {
    for (const ControlDesign& control : kControls) {
        if (control.name == name) {
            return control;
        }
    }
    throw "no control of that name in the window's design";
}

} // namespace quorvik::platform::layout
