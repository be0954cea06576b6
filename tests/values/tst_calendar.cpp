/*
 * Tests the calendar helpers on Date values against the process's local time zone. TZ is set to
 * Europe/Berlin before the tests and again after each one. The berlin and utc helpers build the
 * expected values through QDateTime, subtracting Date::referenceDateUnixSeconds to get seconds
 * since the reference date. Most rows target daylight-saving changes, midnights that differ
 * between local time and UTC, dates before 1970 or before the reference date, and NaN or infinite
 * dates. Week boundaries read a weekStart entry from the user settings, and cleanup removes it so
 * one test's value cannot reach the next.
 */
#include "values/calendar.h"

#include <QLocale>
#include <QSettings>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <ctime>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Builds dates through QTimeZone rather than local time, so that the expected values do not
// depend on the conversion under test.
Date berlin(int year, int month, int day, int hour, int minute, double second = 0)
{
    // Only whole seconds go through QTime; the fractional part is added back afterwards, so 59.75
    // keeps its 0.75.
    const QDateTime wholeSecond(QDate(year, month, day), QTime(hour, minute, int(second)),
                                QTimeZone("Europe/Berlin"));
    // The reference offset is subtracted in integer seconds before the conversion to double, so
    // the whole-second part stays exact.
    return Date(double(wholeSecond.toSecsSinceEpoch() - Date::referenceDateUnixSeconds) +
                (second - std::floor(second)));
}

Date utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return Date(
        double(QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch() -
               Date::referenceDateUnixSeconds));
}

void setTimeZone(const char *zone)
{
    // tzset makes the C library reread TZ; without it, a changed zone would not reach local-time
    // conversions in this process.
    qputenv("TZ", zone);
    tzset();
}

QSettings userSettings()
{
    // The weekStart rows rely on these organisation and application names selecting the store that
    // the calendar code reads weekStart from.
    return QSettings(u"Halvyn"_s, u"Vellora"_s);
}

} // namespace

namespace QTest {
// Failure messages show the raw seconds to three decimals next to the whole-second local date and
// time, so an hour or a fraction off is easy to spot.
template <> char *toString(const Date &date)
{
    return QTest::toString(
        QString::number(date.secondsSinceReferenceDate(), 'f', 3) + u" (" +
        Date(std::floor(date.secondsSinceReferenceDate())).toDateTime().toString(Qt::ISODateWithMs) + u")");
}
} // namespace QTest

class TestCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void dayStartAndEnd_data();
    void dayStartAndEnd();
    void yesterdayStart_data();
    void yesterdayStart();
    void timeOfDayHelpers_data();
    void timeOfDayHelpers();
    void weekStartDay_data();
    void weekStartDay();
    void weekStartAndEnd_data();
    void weekStartAndEnd();
    void monthAndYear_data();
    void monthAndYear();
    void sameDayIgnoringTime_data();
    void sameDayIgnoringTime();
    void relativeToToday();
    void wholeUnitsAfterDate_data();
    void wholeUnitsAfterDate();
    void dateWithoutCalendarDayIsReturnedUnchanged();
    void followsChangeOfTimeZone();
};

void TestCalendar::initTestCase()
{
    // Berlin is set before any test so that local time matches the zone the berlin helper builds
    // its values in.
    setTimeZone("Europe/Berlin");
}

void TestCalendar::cleanup()
{
    // cleanup runs after each test function, so a weekStart written earlier does not leak. Berlin
    // is restored because followsChangeOfTimeZone switches zones.
    userSettings().remove(u"weekStart"_s);
    setTimeZone("Europe/Berlin");
}

void TestCalendar::dayStartAndEnd_data()
{
    QTest::addColumn<Date>("date");
    QTest::addColumn<Date>("start");
    QTest::addColumn<Date>("end");
    QTest::newRow("summer afternoon")
        << berlin(2023, 7, 14, 15, 20) << berlin(2023, 7, 14, 0, 0) << berlin(2023, 7, 14, 23, 59, 59);
    QTest::newRow("exactly midnight")
        << berlin(2023, 7, 14, 0, 0) << berlin(2023, 7, 14, 0, 0) << berlin(2023, 7, 14, 23, 59, 59);
    // A date in the final fraction of a second still ends at 23:59:59, so dayEnd is the last whole
    // second of the day.
    QTest::newRow("last fraction of the day")
        << berlin(2023, 7, 14, 23, 59, 59.75) << berlin(2023, 7, 14, 0, 0) << berlin(2023, 7, 14, 23, 59, 59);
    // Local midnight and UTC midnight fall on different days.
    QTest::newRow("just after local midnight")
        << utc(2023, 7, 13, 22, 30) << utc(2023, 7, 13, 22, 0) << utc(2023, 7, 14, 21, 59, 59);
    // A day of 23 hours: midnight is still CET, the end of the day is CEST.
    QTest::newRow("spring forward") << berlin(2023, 3, 26, 12, 0) << utc(2023, 3, 25, 23, 0)
                                    << utc(2023, 3, 26, 21, 59, 59);
    // 03:00 CEST, the first local time after the gap, must give the same bounds as noon does.
    QTest::newRow("spring forward after the gap")
        << berlin(2023, 3, 26, 3, 0) << utc(2023, 3, 25, 23, 0) << utc(2023, 3, 26, 21, 59, 59);
    // A day of 25 hours.
    QTest::newRow("fall back") << berlin(2023, 10, 29, 12, 0) << utc(2023, 10, 28, 22, 0)
                               << utc(2023, 10, 29, 22, 59, 59);
    // 01:30 UTC is 02:30 CET, the second pass through that local hour. The day still starts at
    // 22:00 UTC on the 28th (midnight CEST) and ends at 22:59:59 UTC (23:59:59 CET).
    QTest::newRow("in the repeated hour")
        << utc(2023, 10, 29, 1, 30) << utc(2023, 10, 28, 22, 0) << utc(2023, 10, 29, 22, 59, 59);
    // Dates before 1970 have negative Unix times and must still find the right local midnight.
    QTest::newRow("before 1970") << berlin(1969, 7, 20, 21, 17) << berlin(1969, 7, 20, 0, 0)
                                 << berlin(1969, 7, 20, 23, 59, 59);
    // The reference date is 1 January 2001 UTC, so this day lies at negative seconds and must not
    // be pushed into the wrong day.
    QTest::newRow("before the reference date")
        << berlin(2000, 12, 31, 8, 0) << berlin(2000, 12, 31, 0, 0) << berlin(2000, 12, 31, 23, 59, 59);
}

void TestCalendar::dayStartAndEnd()
{
    QFETCH(Date, date);
    QFETCH(Date, start);
    QFETCH(Date, end);
    QCOMPARE(dayStart(date), start);
    QCOMPARE(dayEnd(date), end);
}

void TestCalendar::yesterdayStart_data()
{
    QTest::addColumn<Date>("date");
    QTest::addColumn<Date>("expected");
    QTest::newRow("ordinary day") << berlin(2023, 7, 14, 15, 20) << berlin(2023, 7, 13, 0, 0);
    // Stepping back one calendar day from 1 January crosses into the previous year.
    QTest::newRow("turn of the year") << berlin(2024, 1, 1, 0, 30) << berlin(2023, 12, 31, 0, 0);
    // The day before was 23 hours long: 24 hours before today's start would be 23:00 two days ago.
    QTest::newRow("after spring forward") << berlin(2023, 3, 27, 10, 0) << berlin(2023, 3, 26, 0, 0);
    // The day before was 25 hours long. A fixed 24-hour step back from today's start would land at
    // 01:00 on the 29th instead of its midnight.
    QTest::newRow("after fall back") << berlin(2023, 10, 30, 10, 0) << berlin(2023, 10, 29, 0, 0);
}

void TestCalendar::yesterdayStart()
{
    QFETCH(Date, date);
    QFETCH(Date, expected);
    QCOMPARE(::yesterdayStart(date), expected);
}

void TestCalendar::timeOfDayHelpers_data()
{
    QTest::addColumn<Date>("date");
    QTest::addColumn<Date>("hour");
    QTest::addColumn<Date>("minute");
    QTest::addColumn<Date>("minuteEnd");
    QTest::addColumn<Date>("last5");
    QTest::addColumn<Date>("next5");

    // At 12:34:56, minuteEnd rounds up to 12:35, last5 rounds down to 12:30 and next5 rounds up to
    // 12:35.
    QTest::newRow("12:34:56") << berlin(2023, 7, 14, 12, 34, 56) << berlin(2023, 7, 14, 12, 0)
                              << berlin(2023, 7, 14, 12, 34) << berlin(2023, 7, 14, 12, 35)
                              << berlin(2023, 7, 14, 12, 30) << berlin(2023, 7, 14, 12, 35);
    // Every helper leaves an exact full hour unchanged.
    QTest::newRow("full hour") << berlin(2023, 7, 14, 12, 0) << berlin(2023, 7, 14, 12, 0)
                               << berlin(2023, 7, 14, 12, 0) << berlin(2023, 7, 14, 12, 0)
                               << berlin(2023, 7, 14, 12, 0) << berlin(2023, 7, 14, 12, 0);
    // A quarter second moves minuteEnd on to 12:41, but next5 ignores the seconds and stays at
    // 12:40.
    QTest::newRow("fraction of a second")
        << berlin(2023, 7, 14, 12, 40, 0.25) << berlin(2023, 7, 14, 12, 0) << berlin(2023, 7, 14, 12, 40)
        << berlin(2023, 7, 14, 12, 41) << berlin(2023, 7, 14, 12, 40) << berlin(2023, 7, 14, 12, 40);
    // 12:55:30 already lies in a minute that is a multiple of five, so next5 stays at 12:55
    // despite the seconds.
    QTest::newRow("minute 55 with seconds")
        << berlin(2023, 7, 14, 12, 55, 30) << berlin(2023, 7, 14, 12, 0) << berlin(2023, 7, 14, 12, 55)
        << berlin(2023, 7, 14, 12, 56) << berlin(2023, 7, 14, 12, 55) << berlin(2023, 7, 14, 12, 55);
    // Minute 56 rounds up to the next multiple of five, which is 13:00 in the following hour.
    QTest::newRow("minute 56 rounds into next hour")
        << berlin(2023, 7, 14, 12, 56, 10) << berlin(2023, 7, 14, 12, 0) << berlin(2023, 7, 14, 12, 56)
        << berlin(2023, 7, 14, 12, 57) << berlin(2023, 7, 14, 12, 55) << berlin(2023, 7, 14, 13, 0);
    // An exact minute keeps minuteEnd at 23:57. next5 carries over into the hour, day, month and
    // year, reaching midnight on 1 January.
    QTest::newRow("23:57 rounds into next day")
        << berlin(2023, 12, 31, 23, 57) << berlin(2023, 12, 31, 23, 0) << berlin(2023, 12, 31, 23, 57)
        << berlin(2023, 12, 31, 23, 57) << berlin(2023, 12, 31, 23, 55) << berlin(2024, 1, 1, 0, 0);
    // 01:58 CET is followed by 03:00 CEST.
    QTest::newRow("rounding up into the spring gap")
        << berlin(2023, 3, 26, 1, 58) << berlin(2023, 3, 26, 1, 0) << berlin(2023, 3, 26, 1, 58)
        << berlin(2023, 3, 26, 1, 58) << berlin(2023, 3, 26, 1, 55) << berlin(2023, 3, 26, 3, 0);
    // The second 02:32:10 of the night (CET): the start of its hour is the second 02:00.
    QTest::newRow("repeated hour of fall back")
        << utc(2023, 10, 29, 1, 32, 10) << utc(2023, 10, 29, 1, 0) << utc(2023, 10, 29, 1, 32)
        << utc(2023, 10, 29, 1, 33) << utc(2023, 10, 29, 1, 30) << utc(2023, 10, 29, 1, 35);
}

void TestCalendar::timeOfDayHelpers()
{
    QFETCH(Date, date);
    QFETCH(Date, hour);
    QFETCH(Date, minute);
    QFETCH(Date, minuteEnd);
    QFETCH(Date, last5);
    QFETCH(Date, next5);
    QCOMPARE(hourStart(date), hour);
    QCOMPARE(minuteStart(date), minute);
    QCOMPARE(::minuteEnd(date), minuteEnd);
    QCOMPARE(last5minutes(date), last5);
    QCOMPARE(next5minutes(date), next5);
}

void TestCalendar::weekStartDay_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<int>("expected");
    // The setting names map to day numbers from 1 for sunday up to 7 for saturday.
    QTest::newRow("sunday") << QVariant(u"sunday"_s) << 1;
    QTest::newRow("monday") << QVariant(u"monday"_s) << 2;
    QTest::newRow("thuesday") << QVariant(u"thuesday"_s) << 3;
    QTest::newRow("wednesday") << QVariant(u"wednesday"_s) << 4;
    QTest::newRow("thursday") << QVariant(u"thursday"_s) << 5;
    QTest::newRow("friday") << QVariant(u"friday"_s) << 6;
    QTest::newRow("saturday") << QVariant(u"saturday"_s) << 7;

    // Qt counts Monday = 1 to Sunday = 7.
    const int localeFirstDay = QLocale::system().firstDayOfWeek() % 7 + 1;
    // % 7 + 1 converts Qt's numbering to the Sunday-first one: Monday 1 becomes 2 and Sunday 7
    // becomes 1. A missing, unknown or non-text setting falls back to this locale day.
    QTest::newRow("not set") << QVariant() << localeFirstDay;
    QTest::newRow("unknown name") << QVariant(u"someday"_s) << localeFirstDay;
    // An integer is not read as a day number, even though 3 would be in range.
    QTest::newRow("not a text") << QVariant(3) << localeFirstDay;
}

void TestCalendar::weekStartDay()
{
    QFETCH(QVariant, setting);
    QFETCH(int, expected);
    // An invalid QVariant means the key stays unset; cleanup has already removed any earlier
    // value.
    if (setting.isValid()) {
        userSettings().setValue(u"weekStart"_s, setting);
    }
    QCOMPARE(::weekStartDay(), expected);
}

void TestCalendar::weekStartAndEnd_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<Date>("date");
    QTest::addColumn<Date>("start");
    QTest::addColumn<Date>("end");

    // Wednesday, 29 March 2023.
    const Date wednesday = berlin(2023, 3, 29, 12, 0);
    // From Wednesday the 29th, a Monday week reaches back to the 27th and forward to Sunday 2
    // April.
    QTest::newRow("monday weeks") << u"monday"_s << wednesday << berlin(2023, 3, 27, 0, 0)
                                  << berlin(2023, 4, 2, 23, 59, 59);
    // This week holds the 23-hour day: it is seven calendar days long, not 7 × 24 hours.
    QTest::newRow("sunday weeks over spring forward")
        << u"sunday"_s << wednesday << berlin(2023, 3, 26, 0, 0) << berlin(2023, 4, 1, 23, 59, 59);
    // A week starting on day 3 begins on Tuesday the 28th, the day before the date.
    QTest::newRow("weeks from the setting's tuesday")
        << u"thuesday"_s << wednesday << berlin(2023, 3, 28, 0, 0) << berlin(2023, 4, 3, 23, 59, 59);
    // When the date falls on the start weekday, its week begins at that same midnight.
    QTest::newRow("date on the first day")
        << u"wednesday"_s << wednesday << berlin(2023, 3, 29, 0, 0) << berlin(2023, 4, 4, 23, 59, 59);
    // With a thursday start, the Wednesday is the last day of the week that began on the 23rd.
    QTest::newRow("date on the last day")
        << u"thursday"_s << wednesday << berlin(2023, 3, 23, 0, 0) << berlin(2023, 3, 29, 23, 59, 59);
    // 2 January 2025 is a Thursday, so its Monday week starts on 30 December 2024 and ends on
    // Sunday 5 January.
    QTest::newRow("across the turn of the year")
        << u"monday"_s << berlin(2025, 1, 2, 8, 0) << berlin(2024, 12, 30, 0, 0)
        << berlin(2025, 1, 5, 23, 59, 59);
}

void TestCalendar::weekStartAndEnd()
{
    QFETCH(QString, setting);
    QFETCH(Date, date);
    QFETCH(Date, start);
    QFETCH(Date, end);
    userSettings().setValue(u"weekStart"_s, setting);
    QCOMPARE(weekStart(date), start);
    QCOMPARE(weekEnd(date), end);
}

void TestCalendar::monthAndYear_data()
{
    QTest::addColumn<Date>("date");
    QTest::addColumn<Date>("monthFirst");
    QTest::addColumn<Date>("monthLast");
    QTest::addColumn<Date>("yearFirst");
    QTest::addColumn<Date>("yearLast");
    // The month ends on the 29th because 2024 is a leap year.
    QTest::newRow("february of a leap year")
        << berlin(2024, 2, 15, 9, 0) << berlin(2024, 2, 1, 0, 0) << berlin(2024, 2, 29, 23, 59, 59)
        << berlin(2024, 1, 1, 0, 0) << berlin(2024, 12, 31, 23, 59, 59);
    // A date at the first midnight of its month is its own month start.
    QTest::newRow("february of a common year")
        << berlin(2023, 2, 1, 0, 0) << berlin(2023, 2, 1, 0, 0) << berlin(2023, 2, 28, 23, 59, 59)
        << berlin(2023, 1, 1, 0, 0) << berlin(2023, 12, 31, 23, 59, 59);
    // The month starts in summer time and ends in winter time.
    QTest::newRow("october") << berlin(2023, 10, 31, 23, 59, 59) << utc(2023, 9, 30, 22, 0)
                             << utc(2023, 10, 31, 22, 59, 59) << berlin(2023, 1, 1, 0, 0)
                             << berlin(2023, 12, 31, 23, 59, 59);
    // New Year's Eve in Berlin is already the next year in UTC.
    QTest::newRow("new year's morning")
        << utc(2023, 12, 31, 23, 30) << berlin(2024, 1, 1, 0, 0) << berlin(2024, 1, 31, 23, 59, 59)
        << berlin(2024, 1, 1, 0, 0) << berlin(2024, 12, 31, 23, 59, 59);
}

void TestCalendar::monthAndYear()
{
    QFETCH(Date, date);
    QFETCH(Date, monthFirst);
    QFETCH(Date, monthLast);
    QFETCH(Date, yearFirst);
    QFETCH(Date, yearLast);
    QCOMPARE(monthStart(date), monthFirst);
    QCOMPARE(monthEnd(date), monthLast);
    QCOMPARE(yearStart(date), yearFirst);
    QCOMPARE(yearEnd(date), yearLast);
}

void TestCalendar::sameDayIgnoringTime_data()
{
    QTest::addColumn<Date>("date");
    QTest::addColumn<Date>("other");
    QTest::addColumn<bool>("sameDay");
    QTest::newRow("same instant") << berlin(2023, 7, 1, 12, 0) << berlin(2023, 7, 1, 12, 0) << true;
    // The first and last whole seconds of a day share that day.
    QTest::newRow("first and last second")
        << berlin(2023, 7, 1, 0, 0) << berlin(2023, 7, 1, 23, 59, 59) << true;
    // Two dates one second apart across midnight fall on different days.
    QTest::newRow("across midnight") << berlin(2023, 7, 1, 23, 59, 59) << berlin(2023, 7, 2, 0, 0) << false;
    // Different days in UTC, the same day in Berlin.
    QTest::newRow("local day counts") << utc(2023, 6, 30, 22, 30) << utc(2023, 7, 1, 10, 0) << true;
    // A matching day number is not enough; the month must match too.
    QTest::newRow("same day of another month")
        << berlin(2023, 7, 1, 9, 0) << berlin(2023, 8, 1, 9, 0) << false;
    // NaN dates are never on the same day, not even as each other.
    QTest::newRow("not a number") << Date(std::numeric_limits<double>::quiet_NaN())
                                  << Date(std::numeric_limits<double>::quiet_NaN()) << false;
}

void TestCalendar::sameDayIgnoringTime()
{
    QFETCH(Date, date);
    QFETCH(Date, other);
    QFETCH(bool, sameDay);
    QCOMPARE(isEqualToDateIgnoringTime(date, other), sameDay);
    // Swapping the arguments must give the same answer.
    QCOMPARE(isEqualToDateIgnoringTime(other, date), sameDay);
}

void TestCalendar::relativeToToday()
{
    const Date now = Date::now();
    // dayEnd is today's last whole second, so one second later is tomorrow's first instant;
    // likewise, one second before dayStart lies in yesterday.
    const Date tomorrowStart = dayEnd(now).addingSeconds(1);
    const Date yesterdayEnd = dayStart(now).addingSeconds(-1);

    QVERIFY(isToday(now));
    QVERIFY(isToday(dayStart(now)));
    QVERIFY(!isTomorrow(now));
    QVERIFY(!isYesterday(now));

    QVERIFY(isTomorrow(tomorrowStart));
    QVERIFY(isTomorrow(dayEnd(tomorrowStart)));
    QVERIFY(!isToday(tomorrowStart));
    // The second after tomorrow's last second belongs to the day after, so it is no longer
    // tomorrow.
    QVERIFY(!isTomorrow(dayEnd(tomorrowStart).addingSeconds(1)));

    QVERIFY(isYesterday(yesterdayEnd));
    QVERIFY(isYesterday(dayStart(yesterdayEnd)));
    QVERIFY(!isToday(yesterdayEnd));
    // One second before yesterday's start is two days ago and no longer counts as yesterday.
    QVERIFY(!isYesterday(dayStart(yesterdayEnd).addingSeconds(-1)));
}

void TestCalendar::wholeUnitsAfterDate_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("hours");
    QTest::addColumn<qint64>("days");
    // Partial units are cut towards zero: 59.999 seconds gives 0 minutes, and -119 seconds gives
    // -1 minute, not -2.
    QTest::newRow("same time") << 0.0 << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("just under a minute") << 59.999 << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("119 seconds") << 119.0 << qint64(1) << qint64(0) << qint64(0);
    QTest::newRow("119 seconds earlier") << -119.0 << qint64(-1) << qint64(0) << qint64(0);
    // 86399 seconds are 1439 minutes and 23 hours, but still 0 days.
    QTest::newRow("a day less a second") << 86399.0 << qint64(1439) << qint64(23) << qint64(0);
    // 867600 = 10 × 86400 + 3600, giving 14460 minutes, 241 hours and 10 days.
    QTest::newRow("ten days and an hour") << 867600.0 << qint64(14460) << qint64(241) << qint64(10);
    // A NaN difference gives 0 for every unit.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0) << qint64(0)
                                  << qint64(0);
}

void TestCalendar::wholeUnitsAfterDate()
{
    QFETCH(double, seconds);
    QFETCH(qint64, minutes);
    QFETCH(qint64, hours);
    QFETCH(qint64, days);
    // The base is 25 March, the day before spring forward, so the ten-day row spans the 23-hour
    // day. Hours follow elapsed seconds: the local clock moves from 12:00 to 14:00 ten days later,
    // which would be 242 hours by the clock, yet 241 is expected.
    const Date other = berlin(2023, 3, 25, 12, 0);
    const Date date = other.addingSeconds(seconds);
    QCOMPARE(minutesAfterDate(date, other), minutes);
    QCOMPARE(hoursAfterDate(date, other), hours);
    QCOMPARE(daysAfterDate(date, other), days);
}

void TestCalendar::dateWithoutCalendarDayIsReturnedUnchanged()
{
    const Date notANumber(std::numeric_limits<double>::quiet_NaN());
    // NaN passes through dayStart and weekEnd unchanged.
    QVERIFY(std::isnan(dayStart(notANumber).secondsSinceReferenceDate()));
    QVERIFY(std::isnan(weekEnd(notANumber).secondsSinceReferenceDate()));
    const Date infinite(std::numeric_limits<double>::infinity());
    // An infinite date has no calendar day, so it comes back unchanged and never counts as today.
    QCOMPARE(dayEnd(infinite), infinite);
    QCOMPARE(next5minutes(infinite), infinite);
    QVERIFY(!isToday(infinite));
}

void TestCalendar::followsChangeOfTimeZone()
{
    // 02:00 UTC on 14 July is 04:00 in Berlin, so its day starts at 22:00 UTC on the 13th.
    const Date date = utc(2023, 7, 14, 2, 0);
    QCOMPARE(dayStart(date), utc(2023, 7, 13, 22, 0));
    // After the switch, the same instant is 22:00 on the 13th in New York at UTC-4, so its day
    // starts at 04:00 UTC on the 13th. The change in result shows the helpers use the zone current
    // at each call.
    setTimeZone("America/New_York");
    QCOMPARE(dayStart(date), utc(2023, 7, 13, 4, 0));
    // Kolkata is UTC+5:30, so 02:10 UTC is 07:40 local time and its hour starts at 07:00 local,
    // which is 01:30 UTC. The half-hour offset checks that the hour is taken in local time.
    setTimeZone("Asia/Kolkata");
    QCOMPARE(hourStart(utc(2023, 7, 14, 2, 10)), utc(2023, 7, 14, 1, 30));
}

QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
