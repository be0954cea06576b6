#pragma once

#include <QDateTime>
#include <QMetaType>

#include <compare>
#include <optional>

// An absolute point in time: seconds since 2001-01-01T00:00:00Z as a double, exactly as the
// archive stores it. Keeping the double itself (rather than QDateTime's milliseconds) makes a
// read-and-write round trip of an archive bit-exact.
class Date final
{
public:
    // Seconds between 1970-01-01 and 2001-01-01, both UTC.
    static constexpr qint64 referenceDateUnixSeconds = 978307200;

    // The reference date itself; needed so that a Date can live in a QVariant.
    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : m_seconds(secondsSinceReferenceDate) {}

    // The current time with the system clock's full resolution.
    static Date now();

    // An invalid QDateTime has no point in time and gives no Date.
    static std::optional<Date> fromDateTime(const QDateTime &dateTime);

    constexpr double secondsSinceReferenceDate() const { return m_seconds; }
    constexpr double secondsSinceUnixEpoch() const { return m_seconds + double(referenceDateUnixSeconds); }

    // The same point in local time, rounded to QDateTime's nearest millisecond; invalid for a
    // value outside QDateTime's range (or not a number).
    QDateTime toDateTime() const;

    // Seconds from the other date to this one; negative when this date is earlier.
    constexpr double secondsAfter(const Date &other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingSeconds(double seconds) const { return Date(m_seconds + seconds); }

    friend constexpr bool operator==(const Date &, const Date &) = default;
    friend constexpr std::partial_ordering operator<=>(const Date &, const Date &) = default;

private:
    double m_seconds = 0.0;
};

Q_DECLARE_METATYPE(Date)

// True only when the date lies strictly before the other one; equal dates give false.
constexpr bool dateIsEarlierThan(const Date &date, const Date &other)
{
    return date < other;
}
