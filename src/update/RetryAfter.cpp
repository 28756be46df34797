#include "update/RetryAfter.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quorvik {

namespace {

using std::chrono::seconds;

// Longer than any wait that is honoured, so that a larger number needs no more digits read.
constexpr std::int64_t kLongestDelta = 1'000'000'000;

constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    constexpr std::array<unsigned, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads the date's pieces from left to right; any piece out of place leaves it failed.
class DateReader {
public:
    explicit DateReader(std::string_view text) : text_(text) {}

    bool Failed() const { return failed_; }
    bool AtEnd() const { return at_ == text_.size(); }
    bool Next(char c) const { return at_ < text_.size() && text_[at_] == c; }

    void Expect(char c) {
        if (!Next(c)) {
            failed_ = true;
            return;
        }
        ++at_;
    }
    void Expect(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            failed_ = true;
            return;
        }
        at_ += word.size();
    }
    void SkipLetters() {
        const std::size_t start = at_;
        while (at_ < text_.size() && ascii::IsLetter(text_[at_])) {
            ++at_;
        }
        failed_ = failed_ || at_ == start;
    }
    // `least` to `most` digits.
    unsigned Number(std::size_t least, std::size_t most) {
        unsigned value = 0;
        std::size_t digits = 0;
        while (digits < most && at_ < text_.size() && ascii::IsDigit(text_[at_])) {
            value = value * 10 + static_cast<unsigned>(text_[at_] - '0');
            ++at_;
            ++digits;
        }
        failed_ = failed_ || digits < least || (at_ < text_.size() && ascii::IsDigit(text_[at_]));
        return value;
    }
    unsigned Month() {
        for (std::size_t i = 0; i < kMonths.size(); ++i) {
            if (text_.substr(at_, 3) == kMonths[i]) {
                at_ += 3;
                return static_cast<unsigned>(i + 1);
            }
        }
        failed_ = true;
        return 1;
    }
    // "hh:mm:ss" as seconds into the day.
    std::int64_t TimeOfDay() {
        const unsigned hour = Number(2, 2);
        Expect(':');
        const unsigned minute = Number(2, 2);
        Expect(':');
        const unsigned second = Number(2, 2);
        // A leap second counts as the last second of its minute.
        failed_ = failed_ || hour > 23 || minute > 59 || second > 60;
        return hour * 3600 + minute * 60 + (second == 60 ? 59 : second);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

std::optional<seconds> DateFrom(std::int64_t year, unsigned month, unsigned day, std::int64_t timeOfDay) {
    if (year < 1970 || day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    return seconds(DaysFromCivil(year, month, day) * 86400 + timeOfDay);
}

std::optional<seconds> DeltaSeconds(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (!ascii::IsDigit(c)) {
            return std::nullopt;
        }
        value = std::min(value * 10 + (c - '0'), kLongestDelta);
    }
    return seconds(value);
}

} // namespace

std::optional<seconds> ParseHttpDate(std::string_view text) {
    DateReader reader(text);
    reader.SkipLetters();
    std::int64_t year = 0;
    unsigned month = 1;
    unsigned day = 0;
    std::int64_t timeOfDay = 0;
    if (reader.Next(',')) {
        reader.Expect(", ");
        day = reader.Number(2, 2);
        if (reader.Next('-')) {
            // "Sunday, 06-Nov-94 08:49:37 GMT": a two-digit year is taken as the nearer century's.
            reader.Expect('-');
            month = reader.Month();
            reader.Expect('-');
            const unsigned shortYear = reader.Number(2, 2);
            year = shortYear < 70 ? 2000 + shortYear : 1900 + shortYear;
        } else {
            reader.Expect(' ');
            month = reader.Month();
            reader.Expect(' ');
            year = reader.Number(4, 4);
        }
        reader.Expect(' ');
        timeOfDay = reader.TimeOfDay();
        reader.Expect(" GMT");
    } else {
        // "Sun Nov  6 08:49:37 1994": the day is padded with a blank.
        reader.Expect(' ');
        month = reader.Month();
        reader.Expect(' ');
        if (reader.Next(' ')) {
            reader.Expect(' ');
            day = reader.Number(1, 1);
        } else {
            day = reader.Number(2, 2);
        }
        reader.Expect(' ');
        timeOfDay = reader.TimeOfDay();
        reader.Expect(' ');
        year = reader.Number(4, 4);
    }
    if (reader.Failed() || !reader.AtEnd()) {
        return std::nullopt;
    }
    return DateFrom(year, month, day, timeOfDay);
}

std::optional<seconds> RetryAfterWait(std::string_view retryAfter, std::string_view date, seconds now) {
    if (const std::optional<seconds> delta = DeltaSeconds(retryAfter)) {
        return delta;
    }
    const std::optional<seconds> until = ParseHttpDate(retryAfter);
    if (!until) {
        return std::nullopt;
    }
    const seconds from = ParseHttpDate(date).value_or(now);
    return std::max(*until - from, seconds(0));
}

} // namespace quorvik
