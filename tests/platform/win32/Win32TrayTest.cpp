// The Windows notification-area backend against the real system (under Wine on a private X
// server with Wine's own tray window): the record as the shell receives it, the hidden windows that the
// callbacks reach, the version resources of real files, and the component on the real shell.

// The system headers come first on purpose: none of their macros may touch a name of the
// interfaces or of the backend's headers.
#include <windows.h>

#include <shellapi.h>

#include "platform/ExceptionGuard.h"
#include "platform/TrayPlatform.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32Pictures.h"
#include "platform/win32/Win32PopupMenu.h"
#include "platform/win32/Win32TrayBackend.h"
#include "platform/win32/Win32TrayFileVersion.h"
#include "platform/win32/Win32TrayShell.h"
#include "platform/win32/Win32TrayWindows.h"
#include "tray/NotificationIcon.h"
#include "tray/ShellRecord.h"
#include "tray/SysTray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace win32;

using platform::Picture;

// A null module handle stands for the executable of the running process, so the path is right
// wherever the build puts the test program. The version test uses it as a real file without a
// version.
std::string ThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// ShellRecord may change one field, hIcon, and must pass the rest through. The test shows this by
// comparing whole records, once for each picture.
TEST(TrayShellRecordTest, TheShellGetsTheRecordByteForByteWithThePicturesIcon) {
    platform::NOTIFYICONDATAA filled{};
    // A nonzero pattern fills the text fields and the padding too. With zeros, a field that the
    // conversion cleared by mistake would still compare equal.
    std::memset(&filled, 0x5A, sizeof filled);
    // Set after the fill, which has just overwritten it, so that the record states a real size.
    filled.cbSize = platform::kOldRecordSize;
    for (const Picture picture : {Picture::TrafficLightUnlit, Picture::TrafficLightGreen, Picture::None}) {
        SCOPED_TRACE(static_cast<int>(picture));
        // The component's record carries the number of a Picture here, not a system handle;
        // ShellRecord puts the handle in its place.
        filled.hIcon = static_cast<std::uint32_t>(picture);
        const platform::NOTIFYICONDATAA sent = ShellRecord(filled);
        // hIcon is a plain integer in this record, so it is brought to pointer size before it can
        // be compared as an HICON.
        EXPECT_EQ(reinterpret_cast<HICON>(static_cast<std::uintptr_t>(sent.hIcon)),
                  IconHandle(picture, IconSize::Small));
        // With the picture's number put back, the two records are equal exactly when no other byte
        // changed, so one memcmp covers the names, texts and padding together.
        platform::NOTIFYICONDATAA rest = sent;
        rest.hIcon = filled.hIcon;
        EXPECT_EQ(std::memcmp(&rest, &filled, sizeof filled), 0) << "every other byte as the component filled it";
    }
    // filled.hIcon still holds Picture::None from the last pass of the loop, so this check relies
    // on None standing last in the list.
    EXPECT_EQ(ShellRecord(filled).hIcon, 0u) << "the empty icon stays empty";
}

// The guard is declared before the windows because they report to it: members are destroyed in
// reverse order, so it outlives them. Handlers note the message numbers they get in seen.
class TrayWindowsTest : public ::testing::Test {
protected:
    platform::ExceptionGuard guard;
    Win32TrayWindows windows{guard};
    std::vector<std::uint32_t> seen;
};

TEST_F(TrayWindowsTest, AWindowsHandlerSeesItsMessagesAndSetsTheirResult) {
    // The handler reads window through a reference, and window has its value only once
    // OpenMessageWindow returns. A message delivered during creation would therefore find no valid
    // handle; the check that seen is empty holds this rule.
    const platform::WindowHandle window = windows.OpenMessageWindow([&](platform::WindowMessage& message) {
        seen.push_back(message.number);
        if (message.number == platform::kTrayCallbackMessage) {
            // Default handling would not give this answer, so finding it as SendMessageA's return
            // value proves that result travels from the handler back to the sender.
            message.result = message.lParam + 1;
        } else {
            message.result = windows.DefaultAnswer(window, message);
        }
    });
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(seen.empty()) << "no message before the handle is known to its owner";
    // SendMessageA calls the window procedure of a window of the same thread directly and returns
    // its result, so no message loop is needed. WM_LBUTTONDBLCLK is 0x203, so 0x204 must come
    // back.
    EXPECT_EQ(SendMessageA(ToHwnd(window), platform::kTrayCallbackMessage, 0, WM_LBUTTONDBLCLK), WM_LBUTTONDBLCLK + 1);
    EXPECT_EQ(seen.back(), platform::kTrayCallbackMessage);
    EXPECT_FALSE(IsWindowVisible(ToHwnd(window)));
    EXPECT_TRUE(windows.IsEnabled(window));

    windows.CloseMessageWindow(window);
    // Counted after the close, so that messages that arrive while the window is being destroyed do
    // not disturb the comparison.
    const std::size_t before = seen.size();
    SendMessageA(ToHwnd(window), platform::kTrayCallbackMessage, 0, WM_LBUTTONDOWN);
    EXPECT_EQ(seen.size(), before) << "nothing reaches the handler once the window is given back";
    EXPECT_FALSE(IsWindow(ToHwnd(window)));
}

// A C++ exception must not unwind through the system code that calls a window procedure. The guard
// has to catch it there and hand it to the sink as an exception_ptr.
TEST_F(TrayWindowsTest, AnExceptionInTheHandlerEndsInTheSinkAndNotInTheSystem) {
    int escaped = 0;
    // The sink is set after the fixture has built the windows; it still takes effect because they
    // use this same guard object and not a copy.
    guard.SetSink([&](std::exception_ptr) { ++escaped; });
    const platform::WindowHandle window = windows.OpenMessageWindow([&](platform::WindowMessage& message) {
        if (message.number == platform::kTrayCallbackMessage) {
            throw std::runtime_error("escapes the callback");
        }
    });
    // Two sends, because the first exception must neither end the window nor switch its handler
    // off: the second has to reach the sink as well.
    SendMessageA(ToHwnd(window), platform::kTrayCallbackMessage, 0, WM_LBUTTONUP);
    SendMessageA(ToHwnd(window), platform::kTrayCallbackMessage, 0, WM_LBUTTONUP);
    EXPECT_EQ(escaped, 2);
}

TEST(TrayFileVersionTest, RealFilesAnswerWithTheirVersionOrNone) {
    Win32TrayFileVersion versions;
    // The shell library of every supported system is version 6 or later.
    EXPECT_TRUE(FileVersionExceeds(versions, "SHELL32.DLL", 5, 0, 0, 0));
    // 60000 still fits the 16 bits of a version word, whose largest value is 65535, so the
    // comparison fails by size and not by a number cut short.
    EXPECT_FALSE(FileVersionExceeds(versions, "SHELL32.DLL", 60000, 0, 0, 0));
    const auto shell = versions.FileVersion("SHELL32.DLL");
    ASSERT_TRUE(shell.has_value());
    // dwFileVersionMS packs the major version into the upper 16 bits and the minor into the lower:
    // 6.1 is 0x00060001, and the shift leaves 6.
    EXPECT_GE(shell->dwFileVersionMS >> 16, 6u) << "the major version, from the fixed information's first word";
    // The test program carries no version resource.
    EXPECT_FALSE(versions.FileVersion(ThisProgram()).has_value());
    // Without a version there is nothing to compare, so the answer is no even for the lowest
    // bound, 0.0.0.0.
    EXPECT_FALSE(FileVersionExceeds(versions, ThisProgram(), 0, 0, 0, 0));
    EXPECT_FALSE(versions.FileVersion("no-such-library.dll").has_value());
}

// One Win32TrayFileVersion is asked about the same path before and after the file appears, so an
// answer kept from the first ask would show in the second.
TEST(TrayFileVersionTest, AFileThatNoModuleHoldsIsReadAfreshAtEveryAsk) {
    Win32TrayFileVersion versions;
    char folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    // GetTempPathA ends its result with a backslash, so the name can follow directly. The process
    // id keeps test programs that run at the same time from using each other's copy.
    const std::string copy = std::string(folder) + "quorvik-version-" + std::to_string(GetCurrentProcessId()) + ".dll";
    // A file left by an earlier run under the same process id would spoil the first ask. When
    // there is none, the call simply fails.
    DeleteFileA(copy.c_str());
    EXPECT_FALSE(versions.FileVersion(copy).has_value()) << "not there yet";
    char shell[MAX_PATH] = {};
    // GetModuleHandleA finds a library already loaded in the process, and its path names the file
    // to copy, so both versions compared below come from the same contents.
    ASSERT_NE(GetModuleFileNameA(GetModuleHandleA("SHELL32.DLL"), shell, MAX_PATH), 0u);
    ASSERT_TRUE(CopyFileA(shell, copy.c_str(), FALSE));
    const auto copied = versions.FileVersion(copy);
    const auto loaded = versions.FileVersion("SHELL32.DLL");
    // Deleted before the assertions: a failed ASSERT leaves the test at once, and the copy would
    // stay in the temporary folder.
    DeleteFileA(copy.c_str());
    ASSERT_TRUE(copied.has_value()) << "a file that has come since is read, not an earlier answer kept";
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(copied->dwFileVersionMS, loaded->dwFileVersionMS);
    EXPECT_EQ(copied->dwFileVersionLS, loaded->dwFileVersionLS);
}

// The whole path in one test: messages posted to the component's window, dispatched by the
// application, understood by the component and handed to the double-click handler.
TEST(TrayComponentTest, OnTheRealShellTheIconShowsAndADoubleClickReachesTheComponentOnce) {
    platform::ExceptionGuard guard;
    // Each of these objects takes the ones before it, and the tray icon comes last, so the reverse
    // order of destruction takes the users down before what they use.
    Win32Application application(guard);
    Win32TrayBackend backend(application, guard);
    int doubleClicks = 0;
    std::unique_ptr<TNotificationIcon> sysTray =
        CreateSysTray(nullptr, backend.Platform(), [&](platform::TObject*) { ++doubleClicks; });
    ASSERT_TRUE(sysTray->IconShown()) << "the shell accepted the icon";
    sysTray->SetHint("192.0.2.10");
    const TIcon green(Picture::TrafficLightGreen);
    sysTray->SetIcon(&green);
    EXPECT_TRUE(sysTray->IconShown());

    // What the shell sends for a double-click with the left button.
    HWND callbacks = ToHwnd(sysTray->WindowHandle());
    // The system replaces the second press of a double-click with WM_LBUTTONDBLCLK, hence down,
    // up, double-click, up. The count of one shows that neither release nor the first press counts
    // as a double-click.
    for (const LPARAM action : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        // Posted messages wait in the thread's queue, so nothing reaches the component until
        // ProcessMessages runs.
        PostMessageA(callbacks, platform::kTrayCallbackMessage, 0, action);
    }
    application.ProcessMessages();
    EXPECT_EQ(doubleClicks, 1);

    // Reset by hand while the application and the backend still live. The window handle was saved
    // earlier because the component can no longer be asked for it.
    sysTray.reset();
    EXPECT_FALSE(IsWindow(callbacks)) << "the component's window goes with it";
}

// Whether the shell holds an icon for the window: only then does a modify succeed.
bool ShellHoldsIconOf(HWND window) {
    ::NOTIFYICONDATAA probe{};
    // The shell identifies an icon by window and uID together, and uID stays 0 here, so the probe
    // works for icons entered under that number. uFlags stays 0 too: the modify names no field to
    // change and merely asks.
    probe.cbSize = NOTIFYICONDATAA_V1_SIZE;
    probe.hWnd = window;
    return Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE;
}

// The component is expected to add its icon again when the taskbar announces itself, provided that
// the icon was shown and the component still exists.
TEST(TrayComponentTest, WhenTheShellStartsAgainTheShownIconGoesBackIn) {
    platform::ExceptionGuard guard;
    Win32Application application(guard);
    Win32TrayBackend backend(application, guard);
    std::unique_ptr<TNotificationIcon> sysTray = CreateSysTray(nullptr, backend.Platform(), {});
    HWND callbacks = ToHwnd(sysTray->WindowHandle());
    ASSERT_TRUE(ShellHoldsIconOf(callbacks));

    // The shell forgets the icon, as a restarted Explorer has, and says that it has started.
    ::NOTIFYICONDATAA forget{};
    forget.cbSize = NOTIFYICONDATAA_V1_SIZE;
    forget.hWnd = callbacks;
    // This delete goes past the component, which still takes its icon for shown: the same
    // disagreement that a restarted shell leaves behind.
    Shell_NotifyIconA(NIM_DELETE, &forget);
    ASSERT_FALSE(ShellHoldsIconOf(callbacks));
    // RegisterWindowMessageA gives the same number for the same text throughout the session, so
    // this is the number the component listens for. The send returns after the component has
    // handled it, so the result can be checked at once.
    SendMessageA(callbacks, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(ShellHoldsIconOf(callbacks));

    sysTray.reset();
    EXPECT_FALSE(ShellHoldsIconOf(callbacks)) << "an icon deleted is not brought back";
}

// The menu as the system holds it (GetMenuItemInfo): its items in order, the separator, the
// default, and the tick and enabled state as each opening finds them; the item chosen by its
// access key is clicked once the menu has closed, and Escape clicks nothing.
TEST(Win32MenusTest, TheBuiltMenuHoldsTheDescribedItemsAndClicksTheChosenOneAfterItClosed) {
    platform::ExceptionGuard guard;
    Win32TrayWindows windows{guard};
    platform::WindowHandle ownerHandle = 0;
    // The handler needs the handle that this very call returns, so it reads ownerHandle through a
    // reference; the variable exists beforehand and holds 0 until then.
    ownerHandle = windows.OpenMessageWindow(
        [&](platform::WindowMessage& message) { message.result = windows.DefaultAnswer(ownerHandle, message); });
    const HWND owner = ToHwnd(ownerHandle);
    Win32Menus menus(owner);
    bool ticked = false;
    bool enabled = false;
    std::vector<std::string> clicks;
    // "#32768" is the window class of the system's popup menus. A window of that class may exist
    // without being shown, so its visibility is asked as well.
    const auto menuIsOpen = [] {
        const HWND shown = FindWindowA("#32768", nullptr);
        return shown != nullptr && IsWindowVisible(shown);
    };
    // The order matters to the checks below, which go by position: 0 show, 1 login, 2 host, 3 the
    // separator, 4 exit. The handlers and conditions hold references to the locals above, which
    // outlive the menu.
    std::vector<platform::MenuEntry> entries;
    entries.push_back(platform::MenuEntry::Item("Sh&ow", [&] { clicks.emplace_back("show"); }).AsDefault());
    entries.push_back(platform::MenuEntry::Item("Start at &Login", [&] {
                          // Checked inside the click itself: this is the moment when a menu still
                          // on screen would show that the click came too early.
                          EXPECT_FALSE(menuIsOpen());
                          clicks.emplace_back("login");
                      }).CheckedWhen([&] { return ticked; }));
    entries.push_back(platform::MenuEntry::Item("Host &Settings\u2026", [&] {
                          clicks.emplace_back("host");
                      }).EnabledWhen([&] { return enabled; }));
    entries.push_back(platform::MenuEntry::Separator());
    entries.push_back(platform::MenuEntry::Item("E&xit", [&] { clicks.emplace_back("exit"); }));
    std::unique_ptr<platform::TPopupMenu> made = menus.CreateTrayMenu(nullptr, std::move(entries));
    auto& menu = static_cast<Win32PopupMenu&>(*made);
    const HMENU handle = menu.Handle();

    struct Seen {
        std::wstring text;
        UINT type;
        UINT state;
    };
    // Reads the items from the system's menu and not from the component's list, so each call is a
    // snapshot of what a user would be shown.
    const auto items = [&] {
        std::vector<Seen> seen;
        for (int i = 0; i < GetMenuItemCount(handle); ++i) {
            wchar_t text[64] = {};
            MENUITEMINFOW info{};
            // The structure is built anew for each item because GetMenuItemInfoW writes the text's
            // length back into cch; reused, it would shrink the room for the next text.
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = 64;
            EXPECT_TRUE(GetMenuItemInfoW(handle, static_cast<UINT>(i), TRUE, &info));
            seen.push_back({text, info.fType, info.fState});
        }
        return seen;
    };
    std::vector<Seen> built = items();
    ASSERT_EQ(built.size(), 5u);
    EXPECT_EQ(built[0].text, L"Sh&ow");
    EXPECT_EQ(built[2].text, L"Host &Settings\u2026");
    EXPECT_TRUE(built[0].state & MFS_DEFAULT);
    EXPECT_FALSE(built[1].state & MFS_DEFAULT);
    EXPECT_TRUE(built[3].type & MFT_SEPARATOR);
    EXPECT_EQ(made->Items()->size(), 4u) << "the separator is no item";
    // The separator stands after this item, so index 2 means the same entry in Items() as in the
    // system's menu. enabled is still false here.
    EXPECT_FALSE((*made->Items())[2]->Enabled());

    // One menu is opened with both flags on and then with both off, which shows that an opening
    // can clear a tick or an enabled state as well as set it.
    for (const bool state : {true, false}) {
        SCOPED_TRACE(state);
        ticked = enabled = state;
        // Waiting in the queue for the menu's own loop, which reads them once the menu is up.
        PostMessageA(owner, WM_CHAR, 'l', 0);
        made->Popup(20, 20);
        // Popup has returned and the menu is closed, but its handle keeps the states set for that
        // opening, so they can still be read.
        const std::vector<Seen> opened = items();
        EXPECT_EQ((opened[1].state & MFS_CHECKED) != 0, state);
        // The system stores the opposite of enabled, so the grayed bit must be absent exactly when
        // state is true.
        EXPECT_EQ((opened[2].state & MFS_GRAYED) == 0, state);
        EXPECT_FALSE(menuIsOpen());
    }
    PostMessageA(owner, WM_KEYDOWN, VK_ESCAPE, 0);
    made->Popup(20, 20);
    // The two openings answered with "l" gave one login each, and the one answered with Escape
    // added nothing.
    EXPECT_EQ(clicks, (std::vector<std::string>{"login", "login"}));
    windows.CloseMessageWindow(ownerHandle);
}

// The balloon's record goes to the shell as the component filled it, the balloon fields with it.
TEST(TrayShellRecordTest, ABalloonsRecordReachesTheShellWithItsFieldsInTheirPlaces) {
    platform::NOTIFYICONDATAA filled{};
    filled.cbSize = platform::kFullRecordSize;
    filled.uFlags = platform::kRecordMessage | platform::kRecordIcon | platform::kRecordTip | platform::kRecordInfo;
    std::strcpy(filled.szInfo, "Invalid Password");
    std::strcpy(filled.szInfoTitle, "\"alpha\" was refused");
    filled.uTimeout = platform::kBalloonTimeout;
    filled.dwInfoFlags = platform::kInfoIconWarning;
    platform::NOTIFYICONDATAA sent = ShellRecord(filled);
    // Reading through the system's own declaration checks the places of the fields and not just
    // their values: with a different layout, szInfo would be read from the wrong offset.
    const auto& system = *reinterpret_cast<const ::NOTIFYICONDATAA*>(&sent);
    EXPECT_EQ(system.cbSize, NOTIFYICONDATAA_V2_SIZE);
    EXPECT_EQ(system.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO));
    EXPECT_STREQ(system.szInfo, "Invalid Password");
    EXPECT_STREQ(system.szInfoTitle, "\"alpha\" was refused");
    // The timeout is in milliseconds, so kBalloonTimeout has to be ten seconds.
    EXPECT_EQ(system.uTimeout, 10000u);
    EXPECT_EQ(system.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
}

TEST(TrayComponentTest, OnTheRealShellABalloonIsTakenAndTheIconStays) {
    platform::ExceptionGuard guard;
    Win32Application application(guard);
    Win32TrayBackend backend(application, guard);
    std::unique_ptr<TNotificationIcon> sysTray = CreateSysTray(nullptr, backend.Platform(), {});
    const TIcon green(Picture::TrafficLightGreen);
    sysTray->SetIcon(&green);
    HWND callbacks = ToHwnd(sysTray->WindowHandle());
    // The second balloon comes while the first may still be showing, so the shell must also take a
    // replacement.
    for (const char* text : {"Invalid Password", "Host points to: 192.0.2.10"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(sysTray->ShowBalloon("\"alpha\"", text, true)) << "a shell that reads the full record";
        // Lets messages that are waiting reach the component first, so that its reaction to them
        // is part of what is checked.
        application.ProcessMessages();
        EXPECT_TRUE(ShellHoldsIconOf(callbacks)) << "the balloon's modify leaves the icon in place";
    }
}

} // namespace
} // namespace quorvik::test
