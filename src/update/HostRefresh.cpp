#include "update/HostRefresh.h"

#include "platform/AsciiText.h"

#include <cstdio>

namespace quorvik {

namespace {

// The number that `text` spells in decimal digits alone, up to `most`; none when it spells none.
std::optional<long long> Digits(std::string_view text, long long most) {
    if (text.empty()) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : text) {
        if (!ascii::IsDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > most) {
            return std::nullopt;
        }
    }
    return value;
}

} // namespace

std::optional<std::chrono::days> ReadRefreshDays(std::string_view value) {
    const std::optional<long long> days = Digits(value, kMostRefreshDays);
    if (!days || *days < kLeastRefreshDays) {
        return std::nullopt;
    }
    return std::chrono::days(*days);
}

std::string FormatConfirmedAt(std::chrono::seconds sinceEpoch) {
    using namespace std::chrono;
    const sys_seconds moment{sinceEpoch};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{moment - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::optional<std::chrono::seconds> ReadConfirmedAt(std::string_view text) {
    using namespace std::chrono;
    // "yyyy-mm-ddThh:nn:ssZ", every field of its own width.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    const auto field = [text](std::size_t at, std::size_t width, long long most) {
        return Digits(text.substr(at, width), most);
    };
    const auto yearNumber = field(0, 4, 9999);
    const auto monthNumber = field(5, 2, 12);
    const auto dayNumber = field(8, 2, 31);
    const auto hour = field(11, 2, 23);
    const auto minute = field(14, 2, 59);
    const auto second = field(17, 2, 59);
    if (!yearNumber || !monthNumber || !dayNumber || !hour || !minute || !second) {
        return std::nullopt;
    }
    const year_month_day date{year(static_cast<int>(*yearNumber)), month(static_cast<unsigned>(*monthNumber)),
                              day(static_cast<unsigned>(*dayNumber))};
    if (!date.ok()) {
        return std::nullopt;
    }
    return duration_cast<seconds>(sys_days(date).time_since_epoch()) + hours(*hour) + minutes(*minute) +
           seconds(*second);
}

} // namespace quorvik
