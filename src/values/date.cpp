#include "values/date.h"

#include <chrono>
#include <cmath>

Date Date::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date(std::chrono::duration<double>(sinceEpoch).count() - double(referenceDateUnixSeconds));
}

std::optional<Date> Date::fromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    // Shift in whole milliseconds first so that only the final division rounds.
    const qint64 msecs = dateTime.toMSecsSinceEpoch() - referenceDateUnixSeconds * 1000;
    return Date(double(msecs) / 1000.0);
}

QDateTime Date::toDateTime() const
{
    // About 292,000 years either way: far beyond any date a record carries.
    constexpr double msecsLimit = 9.2e18;
    const double msecs = std::round(m_seconds * 1000.0);
    if (!(std::abs(msecs) < msecsLimit)) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs) + referenceDateUnixSeconds * 1000,
                                          Qt::LocalTime);
}
