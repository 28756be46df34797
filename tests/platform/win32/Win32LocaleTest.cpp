// Texts from the wide calls in a French and a German Windows (run under Wine in that locale):
// the bytes that reach the settings file are the ANSI code page's, and the controls that the
// Status and Debug pages show them in, which take ANSI text, show the words themselves.

#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32DebugList.h"
#include "platform/win32/Win32ErrorText.h"
#include "platform/win32/Win32FileStore.h"
#include "platform/win32/Win32TextField.h"

#include "Win32Files.h"
#include "settings/LastUpdateFormat.h"
#include "settings/SettingsFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace quorvik::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// What the system's own ANSI call gives for the same locale item: the oracle for the bytes.
std::string AnsiLocaleText(LCTYPE item) {
    char text[80] = {};
    const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, item, text, sizeof text);
    return length <= 1 ? std::string() : std::string(text, static_cast<std::size_t>(length - 1));
}

std::wstring WideLocaleText(LCTYPE item) {
    wchar_t text[80] = {};
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text, 80);
    return length <= 1 ? std::wstring() : std::wstring(text, static_cast<std::size_t>(length - 1));
}

// The month whose abbreviation leaves ASCII in this locale, with the letter it holds in
// Windows-1252; the test is for these two locales only.
struct LocaleCase {
    int month;
    char letter;
};

LocaleCase ForThisLocale() {
    switch (PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID()))) {
    case LANG_FRENCH:
        return {12, '\xe9'}; // "déc."
    case LANG_GERMAN:
        return {3, '\xe4'}; // "Mär"
    default:
        return {0, 0};
    }
}

class Win32LocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        each = ForThisLocale();
        if (each.month == 0) {
            GTEST_SKIP() << "runs in a French or German locale only (LC_ALL=fr_FR.UTF-8 or de_DE.UTF-8)";
        }
        ASSERT_EQ(GetACP(), 1252u);
        parent_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override {
        if (parent_) {
            DestroyWindow(parent_);
        }
    }
    HWND Child(const char* kind) const {
        return CreateWindowExA(0, kind, "", WS_CHILD, 0, 0, 100, 20, parent_, nullptr, nullptr, nullptr);
    }
    static std::wstring ShownIn(HWND control) {
        wchar_t text[200] = {};
        GetWindowTextW(control, text, 200);
        return text;
    }

    LocaleCase each;
    HWND parent_ = nullptr;
    WideNamedFolder folder_;
};

TEST_F(Win32LocaleTest, LastUpdateIsStoredInTheAnsiCodePageAndShownAsTheMonthsName) {
    win32::Win32Clock clock;
    const LCTYPE item = static_cast<LCTYPE>(LOCALE_SABBREVMONTHNAME1 + (each.month - 1));
    const std::string month = clock.AbbreviatedMonthName(each.month);
    EXPECT_EQ(month, AnsiLocaleText(item));
    EXPECT_THAT(month, HasSubstr(std::string(1, each.letter)));
    EXPECT_EQ(clock.TimeSeparator(), AnsiLocaleText(LOCALE_STIME));

    // The value as the update cycle stores it, on disk, and back on the Status page.
    win32::Win32FileStore store;
    SettingsFile settings(store, folder_.PathOf("quorvik.INI"), "\r\n");
    const std::string stamp = month + " 25 2026 07" + clock.TimeSeparator() + "55";
    settings.WriteString("alpha", "lastupdate", stamp);
    EXPECT_EQ(ReadWhole(folder_.PathOf("quorvik.INI")), "[alpha]\r\nlastupdate=" + stamp + "\r\n");
    EXPECT_THAT(ReadWhole(folder_.PathOf("quorvik.INI")), Not(HasSubstr("\xc3"))) << "no UTF-8 in the file";

    HWND edit = Child("EDIT");
    ASSERT_NE(edit, nullptr);
    win32::Win32TextField txtLastUpdate(edit);
    txtLastUpdate.SetText(settings.ReadString("alpha", "lastupdate", "Never"));
    EXPECT_EQ(ShownIn(edit), WideLocaleText(item) + L" 25 2026 07" + WideLocaleText(LOCALE_STIME) + L"55");
    EXPECT_EQ(txtLastUpdate.Text(), stamp);
}

TEST_F(Win32LocaleTest, SystemErrorTextsReachTheDebugPageInTheAnsiCodePage) {
    char buffer[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        ERROR_ACCESS_DENIED, 0, buffer, sizeof buffer, nullptr);
    ASSERT_GT(length, 0u);
    std::string ansi(buffer, length);
    while (!ansi.empty() && (ansi.back() == '\r' || ansi.back() == '\n' || ansi.back() == ' ' || ansi.back() == '.')) {
        ansi.pop_back();
    }
    const std::string text = win32::SystemErrorText(ERROR_ACCESS_DENIED);
    EXPECT_EQ(text, ansi);

    HWND box = Child("LISTBOX");
    ASSERT_NE(box, nullptr);
    win32::Win32DebugList lstDebug(box);
    lstDebug.Append("Cannot Save Settings: " + text);
    wchar_t shown[600] = {};
    SendMessageW(box, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(shown));
    wchar_t wide[512] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ACCESS_DENIED, 0, wide,
                   512, nullptr);
    EXPECT_EQ(std::wstring(shown).substr(0, 22), L"Cannot Save Settings: ");
    EXPECT_EQ(std::wstring(wide).find(std::wstring(shown).substr(22)), 0u) << "the words themselves, not mojibake";
}

} // namespace
} // namespace quorvik::test
