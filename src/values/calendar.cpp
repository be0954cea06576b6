#include "values/calendar.h"

#include "platform/system/usersettings.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// About three million years either way: beyond that (or for a value that is not a number) a date
// has no calendar day, and the helpers return it unchanged.
constexpr double calendarLimitSeconds = 1e14;

// A date cut into whole seconds and the rest, with the whole seconds' local time. Working on whole
// seconds keeps every result exact; the local time gives the wall-clock fields.
struct LocalTime
{
    qint64 wholeSeconds;
    double fraction;
    QDateTime local;
};

std::optional<LocalTime> localTime(const Date &date)
{
    const double seconds = date.secondsSinceReferenceDate();
    if (!(std::abs(seconds) < calendarLimitSeconds)) {
        return std::nullopt;
    }
    const double whole = std::floor(seconds);
    const auto wholeSeconds = static_cast<qint64>(whole);
    return LocalTime{
        wholeSeconds, seconds - whole,
        QDateTime::fromSecsSinceEpoch(wholeSeconds + Date::referenceDateUnixSeconds, Qt::LocalTime)};
}

Date fromWholeSeconds(qint64 seconds)
{
    return Date(double(seconds));
}

// The first moment of a local calendar day; QDate::startOfDay() also copes with days on which
// midnight is skipped by a change of daylight saving time.
qint64 startOfDay(const QDate &day)
{
    return day.startOfDay(Qt::LocalTime).toSecsSinceEpoch() - Date::referenceDateUnixSeconds;
}

template <typename Rule> Date calendarDate(const Date &date, Rule rule)
{
    const std::optional<LocalTime> time = localTime(date);
    return time ? fromWholeSeconds(rule(*time)) : date;
}

std::optional<QDate> localDay(const Date &date)
{
    const std::optional<LocalTime> time = localTime(date);
    return time ? std::optional<QDate>(time->local.date()) : std::nullopt;
}

// Qt counts Monday = 1 to Sunday = 7; the week helpers count Sunday = 1 to Saturday = 7.
int sundayBasedWeekday(int qtDayOfWeek)
{
    return qtDayOfWeek % 7 + 1;
}

QDate weekStartDayOf(const QDate &day)
{
    const int daysIntoWeek = (sundayBasedWeekday(day.dayOfWeek()) - weekStartDay() + 7) % 7;
    return day.addDays(-daysIntoWeek);
}

qint64 wholeUnits(double seconds, double unitSeconds)
{
    const double units = std::trunc(seconds / unitSeconds);
    // Only a value that is not a number or lies beyond any calendar gets here out of range.
    return std::abs(units) < 9.2e18 ? static_cast<qint64>(units) : 0;
}

} // namespace

Date dayStart(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) { return startOfDay(t.local.date()); });
}

Date dayEnd(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) { return startOfDay(t.local.date().addDays(1)) - 1; });
}

Date yesterdayStart(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) { return startOfDay(t.local.date().addDays(-1)); });
}

// The time-of-day helpers subtract the wall-clock fields instead of building a new local time:
// that keeps them right inside the repeated hour at the end of daylight saving time.
Date hourStart(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) {
        return t.wholeSeconds - t.local.time().minute() * 60 - t.local.time().second();
    });
}

Date minuteStart(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) { return t.wholeSeconds - t.local.time().second(); });
}

Date minuteEnd(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) {
        const qint64 start = t.wholeSeconds - t.local.time().second();
        return start == t.wholeSeconds && t.fraction == 0.0 ? start : start + 60;
    });
}

Date last5minutes(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) {
        return t.wholeSeconds - (t.local.time().minute() % 5) * 60 - t.local.time().second();
    });
}

Date next5minutes(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) {
        const int minute = t.local.time().minute();
        const int roundedUp = (minute + 4) / 5 * 5;
        return t.wholeSeconds - t.local.time().second() + (roundedUp - minute) * 60;
    });
}

Date weekStart(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) { return startOfDay(weekStartDayOf(t.local.date())); });
}

Date weekEnd(const Date &date)
{
    return calendarDate(
        date, [](const LocalTime &t) { return startOfDay(weekStartDayOf(t.local.date()).addDays(7)) - 1; });
}

Date monthStart(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) {
        const QDate day = t.local.date();
        return startOfDay(QDate(day.year(), day.month(), 1));
    });
}

Date monthEnd(const Date &date)
{
    return calendarDate(date, [](const LocalTime &t) {
        const QDate day = t.local.date();
        return startOfDay(QDate(day.year(), day.month(), 1).addMonths(1)) - 1;
    });
}

Date yearStart(const Date &date)
{
    return calendarDate(date,
                        [](const LocalTime &t) { return startOfDay(QDate(t.local.date().year(), 1, 1)); });
}

Date yearEnd(const Date &date)
{
    return calendarDate(
        date, [](const LocalTime &t) { return startOfDay(QDate(t.local.date().year() + 1, 1, 1)) - 1; });
}

int weekStartDay()
{
    // The stored names, "thuesday" included, are the setting's own values.
    static constexpr std::array<QLatin1StringView, 7> names{
        "sunday"_L1, "monday"_L1, "thuesday"_L1, "wednesday"_L1, "thursday"_L1, "friday"_L1, "saturday"_L1};
    const QString setting = userSettings()->value(u"weekStart"_s).toString();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (setting == names[i]) {
            return int(i) + 1;
        }
    }
    return sundayBasedWeekday(QLocale::system().firstDayOfWeek());
}

bool isEqualToDateIgnoringTime(const Date &date, const Date &other)
{
    const std::optional<QDate> day = localDay(date);
    return day && day == localDay(other);
}

bool isToday(const Date &date)
{
    return isEqualToDateIgnoringTime(date, Date::now());
}

bool isTomorrow(const Date &date)
{
    const std::optional<QDate> day = localDay(date);
    return day && day == localDay(Date::now())->addDays(1);
}

bool isYesterday(const Date &date)
{
    const std::optional<QDate> day = localDay(date);
    return day && day == localDay(Date::now())->addDays(-1);
}

qint64 minutesAfterDate(const Date &date, const Date &other)
{
    return wholeUnits(date.secondsAfter(other), 60.0);
}

qint64 hoursAfterDate(const Date &date, const Date &other)
{
    return wholeUnits(date.secondsAfter(other), 3600.0);
}

qint64 daysAfterDate(const Date &date, const Date &other)
{
    return wholeUnits(date.secondsAfter(other), 86400.0);
}
