#include "platform/win32/Win32Clock.h"

#include "platform/win32/Win32Text.h"

#include <windows.h>

namespace quorvik::win32 {

namespace {

std::string UserLocaleText(LCTYPE item) {
    wchar_t text[80] = {};
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text, static_cast<int>(std::size(text)));
    // The length counts the closing zero. The text is stored in the settings file and shown through
    // the ANSI calls, beside host names in the same code page.
    return length <= 1 ? std::string() : WideToAnsi(std::wstring_view(text, static_cast<std::size_t>(length - 1)));
}

} // namespace

platform::LocalDateTime Win32Clock::Now() const {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute};
}

std::string Win32Clock::AbbreviatedMonthName(int month) const {
    if (month < 1 || month > 12) {
        return {};
    }
    return UserLocaleText(static_cast<LCTYPE>(LOCALE_SABBREVMONTHNAME1 + (month - 1)));
}

std::string Win32Clock::TimeSeparator() const {
    // The locale's own separator item; Windows keeps it in step with the time format the user chose.
    std::string separator = UserLocaleText(LOCALE_STIME);
    return separator.empty() ? ":" : separator;
}

} // namespace quorvik::win32
