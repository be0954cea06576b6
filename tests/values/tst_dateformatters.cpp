/*
 * Checks how DateTextFormatter renders one fixed moment in German, US English and French, for
 * short date, medium date and short date-and-time styles, and how the process time zone affects
 * the result. The time zone is set through the TZ variable before a formatter is built. Each test
 * may leave the zone changed; cleanup sets Berlin again so the next test starts from the same
 * zone. One test reads the system locale, which CTest sets through LC_ALL, and compares the shared
 * formatters with a table of expected texts. Another checks how local time shifts the calendar day
 * near the date epoch.
 */
#include "values/dateformatters.h"

#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Friday, 25 September 2020, 12:30 UTC: 14:30 in Berlin.
const Date sampleDate(622729800.0);

// Sets TZ and then calls tzset so the C library reads the new zone at once; without tzset, later
// conversions could keep the old zone.
void setTimeZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

using Style = std::pair<DateTextFormatter::DateStyle, DateTextFormatter::TimeStyle>;
// Pairs of date and time style so one data column can carry both; Q_DECLARE_METATYPE below lets
// QTest store the pair in a row.
constexpr Style shortDate{DateTextFormatter::DateStyle::Short, DateTextFormatter::TimeStyle::None};
constexpr Style mediumDate{DateTextFormatter::DateStyle::Medium, DateTextFormatter::TimeStyle::None};
constexpr Style shortDateTime{DateTextFormatter::DateStyle::Short, DateTextFormatter::TimeStyle::Short};

// What ICU 72 prints for the sample date in Berlin time. English puts a narrow no-break space
// (U+202F) before AM/PM; the C locale formats as ICU's en_US_POSIX.
struct LocaleTexts
{
    // Each field is the exact expected output for the matching style constant, so a row compares
    // by string equality.
    QString shortDate;
    QString mediumDate;
    QString shortDateTime;
};

// A function-local static, so the table is built on first use. The "C" entry has the same texts as
// en_US and is read only by the system-locale test.
const QHash<QString, LocaleTexts> &expectedTexts()
{
    static const QHash<QString, LocaleTexts> texts{
        {u"de_DE"_s, {u"25.09.20"_s, u"25.09.2020"_s, u"25.09.20, 14:30"_s}},
        {u"en_US"_s, {u"9/25/20"_s, u"Sep 25, 2020"_s, u"9/25/20, 2:30\u202FPM"_s}},
        {u"fr_FR"_s, {u"25/09/2020"_s, u"25 sept. 2020"_s, u"25/09/2020 14:30"_s}},
        {u"C"_s, {u"9/25/20"_s, u"Sep 25, 2020"_s, u"9/25/20, 2:30\u202FPM"_s}},
    };
    return texts;
}

} // namespace

// Registers the std::pair with Qt's meta-type system; QTest::addColumn<Style> and QFETCH need
// this.
Q_DECLARE_METATYPE(Style)

class TestDateFormatters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void formatsByStyle_data();
    void formatsByStyle();
    void followsTimeZoneOfTheMoment();
    void followsTheSystemLocale();
    void formatsManyDatesWithOneFormatter();
};

void TestDateFormatters::initTestCase()
{
    setTimeZone("Europe/Berlin");
}

// Runs after every test function, so a zone changed by followsTimeZoneOfTheMoment does not reach
// the next test.
void TestDateFormatters::cleanup()
{
    setTimeZone("Europe/Berlin");
}

void TestDateFormatters::formatsByStyle_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Style>("style");
    QTest::addColumn<QString>("expected");
    // Only the three named locales get rows here; the "C" entry of the table is left to
    // followsTheSystemLocale.
    for (const QString &locale : {u"de_DE"_s, u"en_US"_s, u"fr_FR"_s}) {
        const LocaleTexts &texts = expectedTexts()[locale];
        QTest::addRow("%s short date", qPrintable(locale)) << locale << shortDate << texts.shortDate;
        QTest::addRow("%s medium date", qPrintable(locale)) << locale << mediumDate << texts.mediumDate;
        QTest::addRow("%s short date and time", qPrintable(locale))
            << locale << shortDateTime << texts.shortDateTime;
    }
}

void TestDateFormatters::formatsByStyle()
{
    QFETCH(QString, locale);
    QFETCH(Style, style);
    QFETCH(QString, expected);
    // Passes the locale explicitly, so this result depends only on the TZ set in initTestCase, not
    // on the system locale.
    QCOMPARE(DateTextFormatter(style.first, style.second, QLocale(locale)).format(sampleDate), expected);
}

void TestDateFormatters::followsTimeZoneOfTheMoment()
{
    // Built while TZ is still Berlin; the next line changes TZ before the second formatter is
    // made.
    const DateTextFormatter berlin(shortDateTime.first, shortDateTime.second, QLocale(u"de_DE"_s));
    setTimeZone("America/New_York");
    const DateTextFormatter newYork(shortDateTime.first, shortDateTime.second, QLocale(u"de_DE"_s));
    // New York is four hours behind UTC on this date, so 12:30 UTC shows as 08:30.
    QCOMPARE(newYork.format(sampleDate), u"25.09.20, 08:30"_s);
    // A formatter keeps the zone of the moment it was made.
    QCOMPARE(berlin.format(sampleDate), u"25.09.20, 14:30"_s);
    // Already the next day there.
    setTimeZone("Pacific/Auckland");
    // A formatter built after the switch to Auckland uses that zone, where the moment falls after
    // midnight.
    QCOMPARE(DateTextFormatter(shortDate.first, shortDate.second, QLocale(u"de_DE"_s)).format(sampleDate),
             u"26.09.20"_s);
}

// CTest runs this test once for each of several values of LC_ALL.
void TestDateFormatters::followsTheSystemLocale()
{
    // QLocale::system().name() gives names such as "de_DE" or "C", the keys of expectedTexts; any
    // locale not in the table skips the test instead of failing.
    const QString locale = QLocale::system().name();
    if (!expectedTexts().contains(locale)) {
        QSKIP(qPrintable(u"No expected texts for the locale " + locale));
    }
    const LocaleTexts &texts = expectedTexts()[locale];
    // The three shared formatters are expected to match the explicit styles above for the same
    // locale.
    QCOMPARE(shortDateFormatter().format(sampleDate), texts.shortDate);
    QCOMPARE(mediumDateFormatter().format(sampleDate), texts.mediumDate);
    QCOMPARE(shortDateTimeFormatter().format(sampleDate), texts.shortDateTime);
}

void TestDateFormatters::formatsManyDatesWithOneFormatter()
{
    const DateTextFormatter formatter(mediumDate.first, mediumDate.second, QLocale(u"de_DE"_s));
    // Date(0.0) is expected to fall on 1 January 2001 in Berlin, an hour ahead of UTC in winter.
    QCOMPARE(formatter.format(Date(0.0)), u"01.01.2001"_s);
    // One second before zero is still 00:59:59 on 1 January in Berlin, so the day does not change.
    QCOMPARE(formatter.format(Date(-1.0)), u"01.01.2001"_s);
    // 3601 seconds before zero is 23:59:59 on 31 December in Berlin, the first value that moves to
    // the day before.
    QCOMPARE(formatter.format(Date(-3601.0)), u"31.12.2000"_s);
    // A value large enough to land in 2039, so the one formatter works past the usual 32-bit
    // second range.
    QCOMPARE(formatter.format(Date(1210536312.0)), u"12.05.2039"_s);
}

QTEST_GUILESS_MAIN(TestDateFormatters)
#include "tst_dateformatters.moc"
