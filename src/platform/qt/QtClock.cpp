#include "platform/qt/QtClock.h"

#include "platform/qt/QtUtf8.h"
#include <QDateTime>

namespace quorvik::qt {

namespace {

bool IsHour(QChar c) {
    return c == u'h' || c == u'H';
}

} // namespace

platform::LocalDateTime QtClock::Now() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute()};
}

std::string QtClock::AbbreviatedMonthName(int month) const {
    return AbbreviatedMonthNameOf(QLocale::system(), month);
}

std::string QtClock::TimeSeparator() const {
    return TimeSeparatorOf(QLocale::system());
}

std::string AbbreviatedMonthNameOf(const QLocale& locale, int month) {
    if (month < 1 || month > 12) {
        return {};
    }
    return ToUtf8(locale.monthName(month, QLocale::ShortFormat));
}

std::string TimeSeparatorOf(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype at = 0;
    while (at < format.size() && !IsHour(format[at])) {
        ++at;
    }
    while (at < format.size() && IsHour(format[at])) {
        ++at;
    }
    if (at == format.size()) {
        return ":";
    }
    // Everything up to the minute, with the format's quoting taken off ('' is a quote itself).
    QString separator;
    bool quoted = false;
    for (; at < format.size(); ++at) {
        const QChar c = format[at];
        if (c == u'\'') {
            if (at + 1 < format.size() && format[at + 1] == u'\'') {
                separator += c;
                ++at;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        if (!quoted && c == u'm') {
            return separator.isEmpty() ? ":" : ToUtf8(separator);
        }
        separator += c;
    }
    return ":";
}

} // namespace quorvik::qt
