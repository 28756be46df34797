// The Windows window against the real window system (under Wine on a private X server): the
// designed captions and places, the shared list order, the boxes and the prompt driven as a user
// drives them, the timers, and the message loop's start, first activation and close.

#include "platform/win32/Win32MainWindow.h"
#include "app/HostLists.h"
#include "platform/ExceptionGuard.h"
#include "platform/MainWindowLayout.h"
#include "platform/TrafficLight.h"
#include "platform/Widgets.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32DebugList.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32HostList.h"
#include "platform/win32/Win32Pictures.h"
#include "platform/win32/Win32PromptDialog.h"
#include "platform/win32/Win32TimerFactory.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace win32;

using platform::Picture;

// Drives the real window, its controls, boxes and timers with window messages, and checks them by
// asking the Windows API as well as the program's own interfaces. Most tests build on a fixture
// that holds one exception guard, one application and one hidden main window, and find a control
// by its design name. Sent messages are handled before the call returns, so those tests need no
// message loop; timers and posted keys need one, either pumped here, run by the application, or
// run by the modal box under test. For a modal box the driver must be set up first, because the
// call that opens it blocks.
std::string TextOf(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The window's place within its parent's client area, as the design gives it.
RECT PlaceInParent(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    // A RECT is laid out as two POINTs, so both corners are converted in one call, from screen
    // coordinates to the parent's client coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Runs the message loop until `done` holds, or the time is up; false then.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The condition is tested before the clock and before a message is taken, so one that already
    // holds gives true without dispatching anything, and one met in the last drain still counts
    // even if the time has run out meanwhile.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // A short rest between drains keeps the wait from using a whole processor; it also means
        // that a condition may be noticed about 5 ms late.
        Sleep(5);
    }
    return true;
}

// The members are built in the order written and destroyed in reverse: the window needs the
// application's handle as its owner and the guard for its handlers, so it must come last and go
// first. Changing the order of the declarations would hand over parts that do not exist yet.
class MainWindowTest : public ::testing::Test {
protected:
    platform::ExceptionGuard guard;
    Win32Application application{guard};
    Win32MainWindow window{application.Handle(), guard};

    void SetUp() override { application.SetMainWindow(&window); }
    // A missing control is reported here with its name, but the test goes on, since a fatal
    // assertion cannot be used in a function that returns a value. A caller that cannot work with
    // null has to assert on the result itself.
    HWND Named(const char* name) const {
        HWND control = window.Control(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
};

TEST_F(MainWindowTest, TheWindowIsFixedInSizeWithMinimiseButNoMaximiseAndHasNoTaskbarButtonOfItsOwn) {
    HWND main = window.Handle();
    EXPECT_EQ(TextOf(main), "Quorvik");
    RECT client{};
    GetClientRect(main, &client);
    // A client rectangle starts at 0, 0, so its right and bottom edges are the width and height.
    EXPECT_EQ(client.right, 253);
    EXPECT_EQ(client.bottom, 193);
    const LONG style = GetWindowLongA(main, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // Owned by the application's window, which is never shown: no taskbar button.
    EXPECT_EQ(GetWindow(main, GW_OWNER), application.Handle());
    // This extended style would put the window on the taskbar in spite of its having an owner.
    EXPECT_FALSE(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_FALSE(IsWindowVisible(application.Handle()));
}

TEST_F(MainWindowTest, ControlsStandAtTheirDesignedPlacesWithTheirCaptions) {
    // The design table is the oracle: a control added to it is checked here without a change to
    // the test. The parent is looked up by name as well, so a parent's name in the table must also
    // be one that the window can resolve.
    for (const platform::layout::ControlDesign& d : platform::layout::kControls) {
        const std::string name(d.name);
        SCOPED_TRACE(name);
        HWND control = Named(name.c_str());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetParent(control), Named(std::string(d.parent).c_str()));
        const RECT place = PlaceInParent(control);
        EXPECT_EQ(place.left, d.place.left);
        EXPECT_EQ(place.top, d.place.top);
        // A width of 0 in the design means that the control is sized by its caption. The exact
        // size then depends on the font, so it is only required to be more than nothing.
        if (d.place.width) {
            EXPECT_EQ(place.right - place.left, d.place.width);
            EXPECT_EQ(place.bottom - place.top, d.place.height);
        } else {
            EXPECT_GT(place.right - place.left, 0) << "a caption takes the size of its text";
        }
        EXPECT_EQ(TextOf(control), d.caption);
        // The style bit is read rather than IsWindowVisible, which is false for a child whenever
        // one of its ancestors is hidden, as the main window is here.
        EXPECT_EQ((GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0, d.visible);
    }
    // Every label's caption fits inside the label and clears the field it names.
    EXPECT_LT(PlaceInParent(Named("Label2")).bottom, 24 + 1);
    EXPECT_LE(PlaceInParent(Named("Label2")).right, 241);
}

TEST_F(MainWindowTest, TabsAreTheThreePagesAndOnlyTheChosenPageShows) {
    HWND tabs = Named("PageControl1");
    ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    const char* captions[] = {"Status", "Hosts", "Debug"};
    for (int index = 0; index < 3; ++index) {
        char text[32] = {};
        // The tab control copies the caption into a buffer that the caller supplies, and the mask
        // says that the text is the one thing wanted.
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tabs, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(text, captions[index]);
    }
    const char* pages[] = {"TabSheet1", "TabSheet2", "TabSheet3"};
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0) << "the Status page is shown at start";
    for (int shown = 0; shown < 3; ++shown) {
        // The first pass chooses the page that is already shown, so choosing a page again must
        // leave it visible as well.
        window.ShowPage(shown);
        for (int page = 0; page < 3; ++page) {
            EXPECT_EQ(IsWindowVisible(Named(pages[page])) != FALSE, false) << "the window itself is hidden";
            // The page's own style bit tells whether it is chosen, even while the window around it
            // is hidden. For each choice all three pages are looked at, so a page that was left
            // showing is found too.
            EXPECT_EQ((GetWindowLongA(Named(pages[page]), GWL_STYLE) & WS_VISIBLE) != 0, page == shown)
                << "page " << page << " while " << shown << " is chosen";
        }
    }
}

TEST_F(MainWindowTest, PicturesShowTheirLightsAndTheSourcesStayHidden) {
    struct Expected {
        const char* name;
        Picture picture;
        bool visible;
    };
    for (const Expected& e : {Expected{"imgStatus", Picture::TrafficLightUnlit, true},
                              Expected{"imgGreen", Picture::TrafficLightGreen, false},
                              Expected{"imgYellow", Picture::TrafficLightYellow, false},
                              Expected{"imgRed", Picture::TrafficLightRed, false}}) {
        SCOPED_TRACE(e.name);
        HWND control = Named(e.name);
        // Handles are compared, not pixels: this holds because asking for the same picture and
        // size again gives the same icon, not a fresh copy.
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0)),
                  IconHandle(e.picture, IconSize::Large));
        EXPECT_EQ((GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0, e.visible);
    }
    platform::MainWindowControls controls = window.Controls();
    // The hidden images serve as sources: the status light takes over the picture that one of them
    // holds. The control is then asked for its icon, so a picture that was noted but not put on
    // the screen would fail.
    controls.imgStatus.SetPicture(controls.imgYellow.CurrentPicture());
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(Named("imgStatus"), STM_GETICON, 0, 0)),
              IconHandle(Picture::TrafficLightYellow, IconSize::Large));
}

// A bitmap's pixels as 32-bit blue, green, red values, rows from the top.
std::vector<std::uint32_t> PixelsOf(HBITMAP bitmap, int size) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    // A negative height asks for the rows from the top down; with a positive one the bottom row
    // would come first and the picture would be compared upside down.
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so the pixel at x, y is element y * size + x.
    // For size 16, the pixel at x 3, y 2 is element 35. The top byte of an element carries no
    // colour, so callers mask it off.
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(size * size));
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(size), bits.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(rows, size);
    return bits;
}

TEST(PicturesTest, EveryIconIsTheDescribedLightAtBothSizes) {
    namespace traffic_light = platform::traffic_light;
    for (Picture picture : {Picture::TrafficLightUnlit, Picture::TrafficLightRed, Picture::TrafficLightYellow,
                            Picture::TrafficLightGreen}) {
        for (const auto& [size, kind] : {std::pair{32, IconSize::Large}, std::pair{16, IconSize::Small}}) {
            SCOPED_TRACE(testing::Message() << "picture " << static_cast<int>(picture) << " size " << size);
            ICONINFO info{};
            // GetIconInfo makes new bitmaps for the caller, who must delete both, as is done below
            // once their pixels are copied. The icon itself is not deleted here.
            ASSERT_TRUE(GetIconInfo(IconHandle(picture, kind), &info));
            const std::vector<std::uint32_t> colours = PixelsOf(info.hbmColor, size);
            const std::vector<std::uint32_t> mask = PixelsOf(info.hbmMask, size);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            const traffic_light::Pixels described = traffic_light::Draw(picture, size);
            // The differing pixels are counted and reported once, instead of up to 1024 separate
            // failures for a 32 by 32 picture.
            int wrong = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const std::size_t at = static_cast<std::size_t>(y * size + x);
                    const traffic_light::Ink ink = described.At(x, y);
                    // The one-bit mask is widened to 32 bits when read: a set bit, where the
                    // background shows through, becomes white, and an opaque pixel becomes black.
                    const bool clear = (mask[at] & 0xFFFFFF) == 0xFFFFFF;
                    if (ink == traffic_light::kTransparent) {
                        // For a transparent pixel the mask alone decides; whatever colour is
                        // stored beneath it is not compared.
                        wrong += !clear;
                    } else {
                        const traffic_light::Colour c = traffic_light::kPalette[ink];
                        // Packed with red highest and blue lowest, as the pixels are read. Red
                        // 255, green 128, blue 0 gives 0xFF8000.
                        const std::uint32_t expected =
                            std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
                        // An opaque pixel is wrong if the mask hides it or if its colour differs;
                        // both at once still count as one.
                        wrong += clear || (colours[at] & 0xFFFFFF) != expected;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels that differ from the description";
        }
    }
}

TEST_F(MainWindowTest, EveryControlUsesTheWindowFontAtElevenPixels) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(Named("lstHosts"), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA described{};
    GetObjectA(font, sizeof described, &described);
    // A negative height measures the characters themselves, without the internal leading that a
    // positive cell height would include.
    EXPECT_EQ(described.lfHeight, -11);
    for (const char* name : {"PageControl1", "Label1", "txtCurrentIP", "cmdUpdate", "lstDebug", "cmdDelete"}) {
        // The same handle is expected, so the controls share one font object; an equal but
        // separate font would fail here.
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(Named(name), WM_GETFONT, 0, 0)), font) << name;
    }
}

// The host lists against the shared order: the box draws what At() reads, in that order.
class HostListTest : public MainWindowTest {
protected:
    // The lists work on the window's two boxes, so they are built after the base class's window
    // and destroyed before it. The reference below is taken from them and must stay declared after
    // them.
    HostLists lists{window.Controls().lstHosts, window.Controls().lstStatusHosts};
    HostListView& list = lists.Hosts();
    HWND box = Named("lstHosts");

    // Each entry of the box as it is drawn. The box holds no text of its own: LB_GETTEXT has none.
    std::vector<std::string> Shown() {
        // The logic sees the list through an interface without the drawn text, so the Windows
        // class is needed. A cast to a reference throws if the control is of another class,
        // instead of giving null.
        const auto& drawn = dynamic_cast<const win32::Win32HostList&>(window.Controls().lstHosts);
        std::vector<std::string> shown;
        const int count = static_cast<int>(SendMessageA(box, LB_GETCOUNT, 0, 0));
        for (int index = 0; index < count; ++index) {
            shown.emplace_back(drawn.DrawnText(index));
        }
        return shown;
    }
    // Stands for a selection by the program: LB_SETCURSEL sends no selection notice to the parent,
    // so no click is reported. An index of -1 clears the selection.
    void Select(int index) const { SendMessageA(box, LB_SETCURSEL, index, 0); }
};

// WM_CONTEXTMENU, which the list box's own processing hands to its page: from the mouse it
// selects the entry under the pointer (as the user's selection) and opens there, from the keyboard
// (-1, -1) it opens beside the selected entry; a double-click tells of the entry it selected.
TEST_F(HostListTest, TheContextMenuAndTheDoubleClickReachTheLogicWithTheRowSelected) {
    // Added in their sorted order, so that rows 0, 1 and 2 are these three names in turn.
    for (const char* name : {"alpha", "bravo", "charlie"}) {
        lists.Add(name);
    }
    std::vector<std::string> events;
    POINT at{};
    // Each handler reads the selection at the moment it is called, so the recorded names also
    // prove that the row was selected before the handler ran.
    list.SetOnClick([&] { events.push_back("select " + std::string(list.At(list.SelectedIndex()))); });
    list.SetOnContextMenu([&](int x, int y) {
        events.push_back("menu " + std::string(list.At(list.SelectedIndex())));
        at = {x, y};
    });
    list.SetOnDoubleClick([&] { events.push_back("double " + std::string(list.At(list.SelectedIndex()))); });
    const auto rowCentre = [&](int row) {
        RECT place{};
        SendMessageA(box, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&place));
        return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    };
    // The second round starts with bravo left selected by the first, and shows that clearing the
    // selection is enough to keep the menu from opening again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        events.clear();
        Select(-1);
        SendMessageA(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(-1, -1));
        EXPECT_TRUE(events.empty()) << "no entry selected";

        POINT pointer = rowCentre(2);
        // WM_CONTEXTMENU carries screen coordinates, while the row's rectangle is in the box's
        // client coordinates.
        ClientToScreen(box, &pointer);
        SendMessageA(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(pointer.x, pointer.y));
        EXPECT_EQ(at.x, pointer.x);
        EXPECT_EQ(at.y, pointer.y);
        // The mouse has just selected charlie, so the keyboard's menu opens for it without a
        // further select event.
        SendMessageA(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(-1, -1));
        POINT beside = at;
        ScreenToClient(box, &beside);
        RECT client{};
        GetClientRect(box, &client);
        EXPECT_TRUE(PtInRect(&client, beside)) << "the keyboard's menu opens beside the entry";

        const POINT second = rowCentre(1);
        const LPARAM where = MAKELPARAM(second.x, second.y);
        // Windows delivers a double-click as press, release, double-click message, release. The
        // first pair gives "select bravo" and the third message gives "double bravo"; the box must
        // not report a second selection for the same row.
        SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, where);
        SendMessageA(box, WM_LBUTTONUP, 0, where);
        SendMessageA(box, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        SendMessageA(box, WM_LBUTTONUP, 0, where);
        EXPECT_EQ(events, (std::vector<std::string>{"select charlie", "menu charlie", "menu charlie", "select bravo",
                                                    "double bravo"}));
    }
}

TEST_F(HostListTest, NamesGoInAtTheSharedOrderNotTheLocales) {
    // The mix of upper and lower case, an underscore, a hyphen and a repeated name covers places
    // where a locale's sorting would differ from the shared comparison. The repeated "alpha" must
    // appear twice: equal names are kept.
    const std::vector<std::string> added = {"beta", "Alpha", "alpha", "_under", "Zulu", "a-b", "ab", "alpha"};
    for (const std::string& name : added) {
        lists.Add(name);
    }
    std::vector<std::string> expected = added;
    // The expected order comes from the same comparison that the lists are meant to use, so the
    // test follows a change to that rule. It checks that the box agrees with the rule, not the
    // rule itself.
    std::stable_sort(expected.begin(), expected.end(), HostListLess);
    EXPECT_EQ(Shown(), expected);
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    for (int index = 0; index < list.Count(); ++index) {
        EXPECT_EQ(list.At(index), expected[static_cast<std::size_t>(index)]);
    }
    EXPECT_THROW(list.At(list.Count()), std::out_of_range);
    // -1 is also what the selected index gives when nothing is selected, so passing it straight on
    // must raise an error and leave the entries alone.
    EXPECT_THROW(lists.RemoveAt(-1), std::out_of_range);
}

// The box's parent has each entry drawn by the list: the name in the selection's colours.
TEST_F(HostListTest, AnEntryIsDrawnWithItsNameInTheColoursOfItsSelection) {
    lists.Add("alpha");
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made to match the screen, not the memory context: a fresh memory context holds
    // a one-bit bitmap, and one made to match it would have no colours to count.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 16);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const auto countColour = [&](int colour) {
        int found = 0;
        for (int x = 0; x < 100; ++x) {
            for (int y = 0; y < 16; ++y) {
                found += GetPixel(dc, x, y) == GetSysColor(colour) ? 1 : 0;
            }
        }
        return found;
    };
    // Both states are painted onto the same bitmap, so the unselected pass also shows that the
    // drawing covers the highlight left by the first.
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        // The request is filled in by hand as Windows would send it for an owner-drawn box, for
        // entry 0 in a 100 by 16 rectangle. The drawing goes to the bitmap, so the window need not
        // be visible.
        DRAWITEMSTRUCT item{ODT_LISTBOX,
                            static_cast<UINT>(GetDlgCtrlID(box)),
                            0,
                            ODA_DRAWENTIRE,
                            selected ? static_cast<UINT>(ODS_SELECTED) : 0u,
                            box,
                            dc,
                            RECT{0, 0, 100, 16},
                            0};
        EXPECT_TRUE(SendMessageA(GetParent(box), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)));
        // Of 1600 pixels more than 800 must have the plain background colour. The letters need
        // only more than 10 exact matches, because smoothed edges are blended and match neither
        // colour.
        EXPECT_GT(countColour(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW), 100 * 16 / 2) << "the background";
        EXPECT_GT(countColour(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), 10) << "the name's letters";
    }
    // A bitmap must not be deleted while it is selected into a context, so the old one is put back
    // first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(HostListTest, TheStartUpFillShowsEveryNameInOrder) {
    lists.AddAll({"zulu", "Alpha", "beta"});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Alpha", "beta", "zulu"}));
    EXPECT_EQ(list.SelectedIndex(), -1);
}

TEST_F(HostListTest, TheSelectedEntryStaysSelectedWhileOthersComeAndGo) {
    for (const char* name : {"b", "d", "f"}) {
        lists.Add(name);
    }
    EXPECT_EQ(list.SelectedIndex(), -1);
    // The rows run b, d, f here. Adding "a" moves "d" from row 1 to row 2, adding "z" leaves it
    // there, and removing row 0 brings it back to row 1. The selection must follow the name, not
    // the number.
    Select(1); // "d"
    lists.Add("a");
    EXPECT_EQ(list.At(list.SelectedIndex()), "d") << "an entry added before it";
    lists.Add("z");
    EXPECT_EQ(list.At(list.SelectedIndex()), "d") << "an entry added after it";
    lists.RemoveAt(0);
    EXPECT_EQ(list.At(list.SelectedIndex()), "d") << "an entry removed before it";
    lists.RemoveAt(list.SelectedIndex());
    EXPECT_EQ(list.SelectedIndex(), -1) << "the selected entry removed";
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b", "f", "z"}));
}

TEST_F(HostListTest, OnlyTheUsersChoiceOfAnEntryCountsAsAClick) {
    int clicks = 0;
    list.SetOnClick([&] { ++clicks; });
    // The handler is already set, so the additions too would be counted if they reported a click.
    lists.Add("alpha");
    lists.Add("beta");
    Select(1);
    EXPECT_EQ(clicks, 0) << "the program's own selection";
    // A click on the second entry, as the mouse delivers it.
    RECT entry{};
    SendMessageA(box, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&entry));
    const LPARAM at = MAKELPARAM(entry.left + 4, entry.top + 2);
    SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(box, WM_LBUTTONUP, 0, at);
    // The program had selected entry 1; the mouse moves the selection to entry 0, and this one
    // change is the one click counted.
    EXPECT_EQ(list.SelectedIndex(), 0);
    EXPECT_EQ(clicks, 1);
}

// Each list's tooltip control holds the text that the logic gives for the row under the mouse,
// asked as the mouse comes onto the row, so that a row's new state shows the next time.
TEST_F(HostListTest, TheTooltipOfBothListsIsTheLogicsTextForTheRowUnderTheMouse) {
    int asked = 0;
    std::string state = "first";
    // One function serves both boxes: the row number it gets is looked up in the hosts list, which
    // relies on the two lists showing the same names in the same rows.
    lists.SetToolTips([&](int row) {
        ++asked;
        return list.At(row) == "beta" ? std::string() : std::string(list.At(row)) + "\n" + state;
    });
    for (const char* name : {"alpha", "beta", "gamma"}) {
        lists.Add(name);
    }
    for (const char* name : {"lstHosts", "lstStatusHosts"}) {
        SCOPED_TRACE(name);
        HWND listBox = Named(name);
        HWND tip = dynamic_cast<win32::Win32HostList&>(
                       std::string(name) == "lstHosts" ? window.Controls().lstHosts : window.Controls().lstStatusHosts)
                       .Tooltip();
        ASSERT_NE(tip, nullptr);
        const auto tipAt = [&](int row) {
            RECT entry{};
            SendMessageA(listBox, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&entry));
            SendMessageA(listBox, WM_MOUSEMOVE, 0, MAKELPARAM(entry.left + 4, entry.top + 2));
            char text[512] = {};
            TTTOOLINFOA tool{};
            // The shorter structure size is accepted by older and newer common controls alike; a
            // tooltip control refuses a size larger than it knows.
            tool.cbSize = TTTOOLINFOA_V2_SIZE;
            // A tool is identified by this pair, the owning window and the id, here the box's
            // parent and the box's own handle. Both must match what the list registered, or no
            // text comes back.
            tool.hwnd = GetParent(listBox);
            tool.uId = reinterpret_cast<UINT_PTR>(listBox);
            tool.lpszText = text;
            SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
            return std::string(text);
        };
        // The state changes between the rounds without telling the lists. Every step in the loop
        // moves the mouse to a different row, so each one asks afresh and the second round must
        // show the new state.
        for (const std::string round : {"first", "second"}) {
            state = round;
            EXPECT_EQ(tipAt(0), "alpha\n" + round);
            EXPECT_EQ(tipAt(1), "") << "no text, no tip";
            EXPECT_EQ(tipAt(2), "gamma\n" + round);
        }
        const int before = asked;
        tipAt(2);
        EXPECT_EQ(asked, before) << "not asked again while the mouse stays on the row";
        // Removing alpha leaves beta in row 0 and gamma in row 1, so text remembered by row number
        // would now belong to another name.
        lists.RemoveAt(0);
        EXPECT_EQ(tipAt(1), "gamma\nsecond") << "asked again once the rows have moved";
        // Puts the three rows back for the pass over the other list.
        lists.Add("alpha");
    }
}

TEST_F(MainWindowTest, AHandlerThatThrowsEndsInTheApplicationsHandlerAndTheWindowGoesOn) {
    int clicks = 0;
    window.Controls().cmdAdd.SetOnClick([&] {
        ++clicks;
        throw std::runtime_error("escapes the handler");
    });
    HWND button = Named("cmdAdd");
    // The exception must be caught before it leaves the window procedure, as it must not travel
    // through the system's own frames. The second click shows that the button still reaches its
    // handler afterwards.
    SendMessageA(button, BM_CLICK, 0, 0);
    SendMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2);
}

TEST_F(MainWindowTest, TextFieldsKeepTheBytesTheyAreGiven) {
    platform::ITextField& field = window.Controls().txtCurrentIP;
    EXPECT_EQ(field.Text(), "");
    field.SetText("192.0.2.10");
    EXPECT_EQ(field.Text(), "192.0.2.10");
    EXPECT_EQ(TextOf(Named("txtCurrentIP")), "192.0.2.10");
    // Changes the control behind the field's back, as typing does: Text() must read the control
    // and not return the last value it was given.
    SetWindowTextA(Named("txtCurrentIP"), "typed by the user");
    EXPECT_EQ(field.Text(), "typed by the user");
}

std::string ListLine(HWND list, int index) {
    // The reported length leaves out the terminating zero, which LB_GETTEXT also writes; it lands
    // on the string's own terminator. The index must exist: the error value -1 would become an
    // impossible length and make the string throw.
    std::string line(static_cast<std::size_t>(SendMessageA(list, LB_GETTEXTLEN, index, 0)), '\0');
    SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(line.data()));
    return line;
}

TEST_F(MainWindowTest, TheDebugListKeepsItsNewestLinesInTheOrderAppended) {
    platform::IDebugList& debug = window.Controls().lstDebug;
    constexpr int kMax = platform::IDebugList::kMaxLines;
    for (int i = 0; i < kMax + 2; ++i) {
        debug.Append("line " + std::to_string(i));
    }
    HWND list = Named("lstDebug");
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), kMax);
    EXPECT_EQ(ListLine(list, 0), "line 2");
    EXPECT_EQ(ListLine(list, kMax - 1), "line " + std::to_string(kMax + 1));
}

TEST_F(MainWindowTest, TheDebugListFollowsItsNewestLineUnlessScrolledBackAndTipsTheLineUnderTheMouse) {
    platform::IDebugList& debug = window.Controls().lstDebug;
    HWND list = Named("lstDebug");
    window.ShowPage(2);
    RECT client{};
    GetClientRect(list, &client);
    const int lineHeight = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(lineHeight, 0);
    // Whole rows only: a box 100 pixels high with lines of 13 shows 7. With the top line's index
    // added, this gives the index just past the last line fully in view.
    const int rows = client.bottom / lineHeight;
    const auto count = [&] { return static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); };
    const auto top = [&] { return static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0)); };
    const auto append = [&](int lines) {
        for (int i = 0; i < lines; ++i) {
            // The number is the count before the line is added, so neighbouring lines differ and a
            // tooltip for the wrong one is noticed.
            debug.Append("   Failure: a reply far too long for the page to show " + std::to_string(count()));
        }
    };
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        append(40);
        EXPECT_EQ(top() + rows, count()) << "the newest line is in view at the bottom";
        // The user scrolls back: new lines leave the view where the user put it.
        SendMessageA(list, LB_SETTOPINDEX, 3, 0);
        append(5);
        EXPECT_EQ(top(), 3);
        // Back at the end, it follows again.
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(count() - 1), 0);
        append(5);
        EXPECT_EQ(top() + rows, count());
    }

    // The mouse over a line gives the tooltip that whole line; below the last one, nothing.
    HWND tip = dynamic_cast<Win32DebugList&>(debug).Tooltip();
    ASSERT_NE(tip, nullptr);
    const auto tipText = [&] {
        char text[512] = {};
        TTTOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.hwnd = GetParent(list);
        tool.uId = reinterpret_cast<UINT_PTR>(list);
        tool.lpszText = text;
        SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
        return std::string(text);
    };
    // Coming back to row 1 after row 4 shows that the text is renewed on each change of line, not
    // just the first time.
    for (const int row : {1, 4, 1}) {
        SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, row * lineHeight + lineHeight / 2));
        // The mouse position gives a row of the view; the index of the line is that row plus the
        // first visible one.
        EXPECT_EQ(tipText(), ListLine(list, top() + row)) << row;
    }
    SendMessageA(list, LB_SETTOPINDEX, 0, 0);
    SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, lineHeight / 2));
    EXPECT_EQ(tipText(), ListLine(list, 0));
    // Lines are deleted straight from the control until two are left, so that row 5 lies below the
    // last line.
    while (count() > 2) {
        SendMessageA(list, LB_DELETESTRING, 2, 0);
    }
    SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5 * lineHeight + lineHeight / 2));
    EXPECT_EQ(tipText(), "");
}

// Finds the program's visible top-level window of that title and hands it to `act`, from a timer
// that runs inside the modal loop of the box or prompt under test.
class ModalDriver {
public:
    ModalDriver(std::string title, std::function<void(HWND)> act) : title_(std::move(title)), act_(std::move(act)) {
        // A timer procedure gets no pointer of the caller's, so the driver is found through this
        // static. It allows one driver at a time: a second would take the ticks from the first.
        current_ = this;
        // A timer without a window is delivered by whatever message loop the thread runs,
        // including the one inside a message box or dialog. That is how the test gets control
        // while the opening call is still blocked.
        timer_ = SetTimer(nullptr, 0, 20, &ModalDriver::Tick);
    }
    ~ModalDriver() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Acted() const { return acted_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ModalDriver* self = current_;
        // Guards against a tick that is dispatched after the driver is gone, and against acting
        // twice.
        if (!self || self->acted_) {
            return;
        }
        HWND found = FindWindowA(nullptr, self->title_.c_str());
        // A window exists for a moment before it is shown; until then the next tick, 20 ms later,
        // tries again.
        if (found && IsWindowVisible(found)) {
            // Set before the call, because the action may send messages or run a loop in which the
            // next tick arrives.
            self->acted_ = true;
            self->act_(found);
        }
    }

    static inline ModalDriver* current_ = nullptr;
    std::string title_;
    std::function<void(HWND)> act_;
    UINT_PTR timer_ = 0;
    bool acted_ = false;
};

void PressKey(HWND target, UINT key) {
    // Posted, not sent: Enter and Escape get their meaning in the dialog's message loop, which a
    // sent message would bypass. The key-up value carries the repeat count 1 with the two top bits
    // that mark a key being released.
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

TEST_F(MainWindowTest, TheQuestionBoxShowsItsLinesAndReturnsTheButtonPressed) {
    Win32Dialogs dialogs(window.Handle(), guard);
    for (const auto& [button, answer] :
         {std::pair{IDYES, platform::Answer::Yes}, std::pair{IDNO, platform::Answer::No}}) {
        std::string text;
        // The button is copied under its own name because a structured binding cannot be captured
        // directly in every C++ standard that has them.
        ModalDriver driver("Choose Connection Type", [&, button = button](HWND box) {
            // The message of a message box is its static control 0xFFFF.
            char shown[256] = {};
            GetDlgItemTextA(box, 0xFFFF, shown, sizeof shown);
            text = shown;
            // Closes the box as its button would, by the button's id. Posting lets the timer
            // procedure return before the box is taken down.
            PostMessageA(box, WM_COMMAND, button, 0);
        });
        EXPECT_EQ(
            dialogs.Question("What is your connection type?\r\rYES = Dialup\rNO = Cable/DSL", "Choose Connection Type"),
            answer);
        EXPECT_TRUE(driver.Acted());
        EXPECT_EQ(text, "What is your connection type?\r\rYES = Dialup\rNO = Cable/DSL");
    }
}

// What the prompt looked like while it was open. It must be gathered from inside the modal loop,
// since the field no longer exists when the prompt's call returns.
struct PromptSeen {
    std::string text;
    DWORD selectionStart = 0, selectionEnd = 0;
    LRESULT limit = 0;
    bool masked = false;
    std::string prompt;
};

// Opens the prompt, looks at it, types `typed` (when given) and presses `key`.
std::string RunPrompt(const platform::PromptRequest& request, const platform::ExceptionGuard& guard, UINT key,
                      const char* typed, PromptSeen& seen) {
    ModalDriver driver(request.title, [&](HWND dialog) {
        HWND field = GetDlgItem(dialog, kPromptFieldId);
        seen.text = TextOf(field);
        // EM_GETSEL writes the start and end through the two pointers; its return value packs them
        // into 16 bits each.
        SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&seen.selectionStart),
                     reinterpret_cast<LPARAM>(&seen.selectionEnd));
        seen.limit = SendMessageA(field, EM_GETLIMITTEXT, 0, 0);
        seen.masked = SendMessageA(field, EM_GETPASSWORDCHAR, 0, 0) != 0;
        seen.prompt = TextOf(GetDlgItem(dialog, kPromptTextId));
        // Without typed text the prefilled text stays as it is. Setting the text directly is not
        // held to the field's limit, so a test of the limit has to send characters instead.
        if (typed) {
            SetWindowTextA(field, typed);
        }
        PressKey(field, key);
    });
    // Blocks until the posted key closes the prompt; the driver above has to exist already, or
    // nothing would ever close it.
    std::string answer = RunPromptDialog(nullptr, request, guard);
    EXPECT_TRUE(driver.Acted());
    return answer;
}

TEST_F(MainWindowTest, ThePromptOpensPrefilledAndSelectedAndEnterTakesTheText) {
    PromptSeen seen;
    const platform::PromptRequest request{"Enter Password", "What is the password?", "old secret", true, 255};
    EXPECT_EQ(RunPrompt(request, guard, VK_RETURN, "new secret", seen), "new secret");
    EXPECT_EQ(seen.text, "old secret");
    EXPECT_EQ(seen.selectionStart, 0u);
    // "old secret" has 10 characters, so the selection from 0 to 10 covers it all and the first
    // key typed replaces it.
    EXPECT_EQ(seen.selectionEnd, 10u);
    EXPECT_EQ(seen.limit, 255);
    EXPECT_TRUE(seen.masked);
    EXPECT_EQ(seen.prompt, "What is the password?");
}

TEST_F(MainWindowTest, EscapeInThePromptGivesThePrefilledText) {
    PromptSeen seen;
    const platform::PromptRequest request{"Enter Hostname", "What is the hostname?", "kept", false, 255};
    // The field holds the typed text when Escape arrives, so "kept" can come only from the request
    // and not from the field.
    EXPECT_EQ(RunPrompt(request, guard, VK_ESCAPE, "typed but dropped", seen), "kept");
    EXPECT_FALSE(seen.masked);
}

TEST_F(MainWindowTest, ThePromptTakesNoMoreThanItsLimit) {
    PromptSeen seen;
    const platform::PromptRequest request{"Enter Hostname", "What is the hostname?", "", false, 255};
    ModalDriver driver(request.title, [](HWND dialog) {
        HWND field = GetDlgItem(dialog, kPromptFieldId);
        // Typed, so that the field's own limit applies.
        for (int i = 0; i < 300; ++i) {
            SendMessageA(field, WM_CHAR, 'x', 1);
        }
        // The characters are sent and so are already in the field, 255 of the 300, when the posted
        // Enter is handled.
        PressKey(field, VK_RETURN);
    });
    EXPECT_EQ(RunPromptDialog(nullptr, request, guard), std::string(255, 'x'));
}

TEST(TimerTest, TicksArriveThroughTheMessageLoopAndAThrowingHandlerDoesNotStopThem) {
    platform::ExceptionGuard guard;
    int escaped = 0;
    guard.SetSink([&](std::exception_ptr) { ++escaped; });
    Win32TimerFactory timers(guard);
    std::unique_ptr<platform::ITimer> timer = timers.CreateTimer();
    EXPECT_EQ(timer->Interval(), 1000);
    EXPECT_TRUE(timer->Enabled());
    int ticks = 0;
    timer->SetOnTimer([&] {
        ++ticks;
        throw std::runtime_error("escapes the tick");
    });
    // The timer starts out enabled at one second; the shorter interval must take effect on the
    // running timer for the three ticks to come quickly.
    timer->SetInterval(10);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    // Every tick throws, so equal counts mean that each exception reached the sink exactly once.
    EXPECT_EQ(escaped, ticks);
    timer->SetEnabled(false);
    const int stoppedAt = ticks;
    // The condition never holds, so this simply runs the loop for 100 ms, ten intervals of the
    // stopped timer, and the false result is expected.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(TimerTest, OneSecondTimersTickInOneMessageInTheOrderTheyWereMadeAndNeverEarly) {
    platform::ExceptionGuard guard;
    Win32TimerFactory timers(guard);
    int dispatched = 0; // messages taken from the queue so far: the program's wake-ups
    const auto pump = [&](const std::function<bool()>& done, std::chrono::milliseconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            MSG message{};
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                // Counted before the dispatch, so that a handler records the number of the very
                // message that runs it. Two ticks with the same number therefore came from one
                // wake-up.
                ++dispatched;
                DispatchMessageA(&message);
            }
            Sleep(5);
        }
    };
    struct Tick {
        char timer;
        int message;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Tick> ticks;
    const auto started = std::chrono::steady_clock::now();
    const auto first = timers.CreateTimer();
    const auto late = timers.CreateTimer();
    // Made after the late timer, so that the order of creation is a, b, c whatever the order of
    // enabling.
    const auto second = timers.CreateTimer();
    const auto other = timers.CreateTimer(); // another interval keeps a timer of its own
    late->SetEnabled(false);
    first->SetOnTimer([&] { ticks.push_back({'a', dispatched, std::chrono::steady_clock::now()}); });
    late->SetOnTimer([&] { ticks.push_back({'b', dispatched, std::chrono::steady_clock::now()}); });
    second->SetOnTimer([&] { ticks.push_back({'c', dispatched, std::chrono::steady_clock::now()}); });
    int otherTicks = 0;
    other->SetInterval(100);
    other->SetOnTimer([&] { ++otherTicks; });
    // Nothing with a one-second interval is due yet; the wait puts the enabling of the late timer
    // clearly between two beats.
    pump([] { return false; }, std::chrono::milliseconds(300));
    const auto enabledAt = std::chrono::steady_clock::now();
    late->SetEnabled(true);
    pump([&] { return ticks.size() >= 5; }, std::chrono::seconds(6));

    ASSERT_GE(ticks.size(), 5u);
    std::string order;
    for (const Tick& tick : ticks) {
        order += tick.timer;
    }
    // Enabled at about 300 ms, timer b is not due until 1300 ms. The beat at 1000 ms therefore
    // runs a and c, and the one at 2000 ms runs a, b and c, with b in its place by creation and
    // not at the end.
    EXPECT_EQ(order.substr(0, 5), "acabc") << "the late one waits for the beat a full second after it was enabled";
    EXPECT_EQ(ticks[0].message, ticks[1].message) << "one message for the timers of one beat";
    // Entries 2 to 4 are the second beat; as the number never falls, equal numbers for the first
    // and last cover b between them.
    EXPECT_EQ(ticks[2].message, ticks[4].message);
    EXPECT_NE(ticks[1].message, ticks[2].message);
    EXPECT_GE(ticks[0].at - started, std::chrono::milliseconds(1000 - 20));
    // Entry 3 is b. The few milliseconds allowed here and above are for the coarse system clock.
    EXPECT_GE(ticks[3].at - enabledAt, std::chrono::milliseconds(1000 - 60));
    // At 100 ms some twenty ticks are expected in two seconds; asking for more than five leaves
    // room for a slow machine.
    EXPECT_GT(otherTicks, 5);
}

TEST_F(MainWindowTest, TheFirstActivationTakesTheCentredWindowOutOfSightRestoreBringsItBackAndCloseEndsTheLoop) {
    int activations = 0;
    // Only the first activation minimises. Restoring the window activates it again, and doing the
    // same then would send it straight back out of sight.
    application.SetOnActivate([&] {
        if (++activations == 1) {
            application.Minimize();
        }
    });
    int idles = 0;
    application.SetOnIdle([&] { ++idles; });

    platform::ExceptionGuard driverGuard;
    Win32TimerFactory timers(driverGuard);
    std::unique_ptr<platform::ITimer> watch = timers.CreateTimer();
    watch->SetInterval(20);
    // The timer below works through these phases in order, since the application's own loop holds
    // the thread until the window closes.
    enum class Phase { WaitingForTheTray, Restored, Closing } phase = Phase::WaitingForTheTray;
    int polls = 0;
    int restoredPolls = 0;
    int outOfSightPolls = 0;
    bool stayedBack = true;
    bool active = false;
    bool focusInAControl = false;
    watch->SetOnTimer([&] {
        ++polls;
        // Out of sight is hidden on Windows, minimised under Wine (see Win32Application).
        const bool visible = IsWindowVisible(window.Handle()) && !IsIconic(window.Handle());
        // Brought back a moment later, as a user's double-click would be: under Wine the window
        // manager's own word of the minimise comes after the program's, and would undo a restore
        // made before it.
        outOfSightPolls = visible ? 0 : outOfSightPolls + 1;
        // Ten polls in a row out of sight, about 200 ms; a single poll that sees the window starts
        // the count again.
        if (phase == Phase::WaitingForTheTray && activations > 0 && outOfSightPolls == 10) {
            application.Restore();
            application.BringToFront();
            phase = Phase::Restored;
        } else if (phase == Phase::Restored) {
            // Later activations leave the window where it is; it is the active window, and typing
            // reaches one of its controls.
            stayedBack = stayedBack && visible;
            // Once is enough for these two, as activation and focus may take a few polls to
            // arrive, whereas staying visible is required at every poll after the restore.
            active = active || (GetForegroundWindow() == window.Handle() && GetActiveWindow() == window.Handle());
            focusInAControl = focusInAControl || IsChild(window.Handle(), GetFocus());
            if (++restoredPolls == 15) {
                phase = Phase::Closing;
            }
        }
        // The second condition ends the loop after about 8 seconds if the window never went out of
        // sight; the phase is then not Closing, and the check after the loop reports it.
        if (phase == Phase::Closing || polls > 400) {
            PostMessageA(window.Handle(), WM_CLOSE, 0, 0);
        }
    });
    EXPECT_EQ(application.Run(), 0);
    EXPECT_EQ(phase, Phase::Closing) << "the window never went out of sight at its first activation";
    EXPECT_TRUE(stayedBack);
    EXPECT_TRUE(active) << "restored but not active";
    EXPECT_TRUE(focusInAControl) << "restored without the keyboard focus in a control";
    EXPECT_GT(idles, 0);
    EXPECT_FALSE(IsWindowVisible(window.Handle())) << "closed";

    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame{};
    GetWindowRect(window.Handle(), &frame);
    // The sum of two opposite edges is twice the centre, which avoids halves. A frame 259 wide in
    // a work area 1024 wide stands from 382 to 641: 1023 against 1024, within the 1 allowed for
    // rounding.
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 1);
}

} // namespace
} // namespace quorvik::test
