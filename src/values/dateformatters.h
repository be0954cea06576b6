#pragma once

#include "values/date.h"

#include <QLocale>
#include <QString>

#include <memory>

// Formats dates by style (never by a fixed pattern) through ICU, in a locale and in the time zone
// of the system at the moment the formatter is made. One formatter may format many dates; it is
// not shared between threads.
class DateTextFormatter final
{
public:
    enum class DateStyle { Short, Medium };
    enum class TimeStyle { None, Short };

    DateTextFormatter(DateStyle dateStyle, TimeStyle timeStyle, const QLocale &locale);
    DateTextFormatter(DateTextFormatter &&) noexcept;
    DateTextFormatter &operator=(DateTextFormatter &&) noexcept;
    ~DateTextFormatter();

    QString format(const Date &date) const;

private:
    struct Icu;
    std::unique_ptr<Icu> m_icu;
};

// Formatters in the user's current locale, made afresh on every call so that they follow changes
// of the locale and time zone settings.
DateTextFormatter shortDateFormatter();
DateTextFormatter mediumDateFormatter();
DateTextFormatter shortDateTimeFormatter();
