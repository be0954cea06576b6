/*
 * Converts plist date text to and from a count of seconds since 2001-01-01T00:00:00 UTC. parseDate
 * accepts only the fixed 20-character form, reads each numeric field with digitsAt and lets QDate
 * and QTime refuse impossible values such as month 13. formatDate floors to whole seconds, refuses
 * anything outside the years 1 to 9999 and pads every field with zeros, so its output always reads
 * back through parseDate.
 */
#include "platform/plist/xmlplistformat.h"

#include <QDateTime>

#include <cmath>

namespace vellora::plist::xmlplist {

namespace {

QDateTime referenceDate()
{
    // Both directions count from this instant, and in UTC, so no time zone or daylight shift
    // enters the count.
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

bool digitsAt(QStringView text, qsizetype from, qsizetype count, int &value)
{
    // The caller must keep from + count within the text; parseDate ensures this by checking for
    // exactly 20 characters first. With at most four digits, value cannot overflow.
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

} // namespace

std::optional<double> parseDate(QStringView text)
{
    text = text.trimmed();
    // Exactly "YYYY-MM-DDTHH:MM:SSZ": digits where digits go, the separators where they go.
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || text[19] != u'Z')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digitsAt(text, 0, 4, year) || !digitsAt(text, 5, 2, month) || !digitsAt(text, 8, 2, day) ||
        !digitsAt(text, 11, 2, hour) || !digitsAt(text, 14, 2, minute) || !digitsAt(text, 17, 2, second))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // A year of 0000 passes the digit check, so it is refused here.
    if (year < 1 || !date.isValid() || !time.isValid())
        return std::nullopt;
    // Example: "2001-01-02T00:00:00Z" gives 86400, and any date before 2001 gives a negative
    // count.
    return double(referenceDate().secsTo(QDateTime(date, time, Qt::UTC)));
}

std::optional<QString> formatDate(double secondsSince2001)
{
    // The text form has no fraction: whole seconds, rounded down as other writers do.
    const double whole = std::floor(secondsSince2001);
    // Years 1 to 9999 lie within about ±3.2e11 seconds of the reference date.
    if (!std::isfinite(whole) || std::fabs(whole) > 1e12)
        return std::nullopt;
    // Example: -0.5 floors to -1 and formats as 2000-12-31T23:59:59Z. The 1e12 bound keeps the
    // qint64 conversion and addSecs within range.
    const QDateTime dateTime = referenceDate().addSecs(qint64(whole));
    const int year = dateTime.date().year();
    if (!dateTime.isValid() || year < 1 || year > 9999)
        return std::nullopt;
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

} // namespace vellora::plist::xmlplist
