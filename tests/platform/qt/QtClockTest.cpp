#include "platform/qt/QtClock.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace quorvik::test {
namespace {

using namespace qt;

TEST(QtClockTest, TimeSeparatorIsWhatStandsBetweenHourAndMinute) {
    const struct {
        const char* locale;
        const char* separator;
    } cases[] = {
        {"en_US", ":"},   // "h:mm AP"
        {"fi_FI", "."},   // "H.mm"
        {"ko_KR", ":"},   // "AP h:mm": the day-period marker before the hour is skipped
        {"fr_CA", " h "}, // "HH 'h' mm": the quoted literal counts, without its quotes
        {"de_DE", ":"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeSeparatorOf(QLocale(QString::fromLatin1(c.locale))), c.separator)
            << c.locale << " formats "
            << QLocale(QString::fromLatin1(c.locale)).timeFormat(QLocale::ShortFormat).toStdString();
    }
}

TEST(QtClockTest, MonthNamesComeFromTheLocaleAndOnlyForRealMonths) {
    const QLocale english(QStringLiteral("en_US"));
    EXPECT_EQ(AbbreviatedMonthNameOf(english, 1), "Jan");
    EXPECT_EQ(AbbreviatedMonthNameOf(english, 12), "Dec");
    EXPECT_EQ(AbbreviatedMonthNameOf(QLocale(QStringLiteral("de_DE")), 3), "März");
    EXPECT_EQ(AbbreviatedMonthNameOf(english, 0), "");
    EXPECT_EQ(AbbreviatedMonthNameOf(english, 13), "");
}

TEST(QtClockTest, NowIsTheLocalTime) {
    const QDateTime before = QDateTime::currentDateTime();
    const platform::LocalDateTime now = QtClock().Now();
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime seen(QDate(now.year, now.month, now.day), QTime(now.hour, now.minute));
    // Minutes only: the reading lies in the minutes spanned by the two readings around it.
    EXPECT_GE(seen, QDateTime(before.date(), QTime(before.time().hour(), before.time().minute())));
    EXPECT_LE(seen, after);
}

} // namespace
} // namespace quorvik::test
