#include "values/dateformatters.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

icu::DateFormat::EStyle icuStyle(DateTextFormatter::DateStyle style)
{
    switch (style) {
    case DateTextFormatter::DateStyle::Short:
        return icu::DateFormat::kShort;
    case DateTextFormatter::DateStyle::Medium:
        return icu::DateFormat::kMedium;
    }
    Q_UNREACHABLE();
    return icu::DateFormat::kShort;
}

icu::DateFormat::EStyle icuStyle(DateTextFormatter::TimeStyle style)
{
    switch (style) {
    case DateTextFormatter::TimeStyle::None:
        return icu::DateFormat::kNone;
    case DateTextFormatter::TimeStyle::Short:
        return icu::DateFormat::kShort;
    }
    Q_UNREACHABLE();
    return icu::DateFormat::kNone;
}

icu::Locale icuLocale(const QLocale &locale)
{
    // The C locale has no name that ICU knows; ICU's own stand-in for it is en_US_POSIX.
    if (locale.language() == QLocale::C) {
        return icu::Locale("en_US_POSIX");
    }
    return icu::Locale(locale.name().toLatin1().constData());
}

} // namespace

struct DateTextFormatter::Icu
{
    std::unique_ptr<icu::DateFormat> format;
};

DateTextFormatter::DateTextFormatter(DateStyle dateStyle, TimeStyle timeStyle, const QLocale &locale)
    : m_icu(std::make_unique<Icu>())
{
    m_icu->format.reset(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), icuLocale(locale)));
    if (m_icu->format) {
        // ICU keeps the zone it read at its first use; read the system's zone afresh instead.
        m_icu->format->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    }
}

DateTextFormatter::DateTextFormatter(DateTextFormatter &&) noexcept = default;
DateTextFormatter &DateTextFormatter::operator=(DateTextFormatter &&) noexcept = default;
DateTextFormatter::~DateTextFormatter() = default;

QString DateTextFormatter::format(const Date &date) const
{
    // ICU builds a formatter from its root data when it lacks the locale's, so a missing one
    // means ICU itself is unusable (no memory); an empty text is all that is left to show.
    if (!m_icu || !m_icu->format) {
        return QString();
    }
    const UDate millisecondsSinceUnixEpoch = date.secondsSinceUnixEpoch() * 1000.0;
    icu::UnicodeString text;
    m_icu->format->format(millisecondsSinceUnixEpoch, text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

DateTextFormatter shortDateFormatter()
{
    return DateTextFormatter(DateTextFormatter::DateStyle::Short, DateTextFormatter::TimeStyle::None,
                             QLocale::system());
}

DateTextFormatter mediumDateFormatter()
{
    return DateTextFormatter(DateTextFormatter::DateStyle::Medium, DateTextFormatter::TimeStyle::None,
                             QLocale::system());
}

DateTextFormatter shortDateTimeFormatter()
{
    return DateTextFormatter(DateTextFormatter::DateStyle::Short, DateTextFormatter::TimeStyle::Short,
                             QLocale::system());
}
