/*
 * Tests Date as a count of seconds since the reference date, 1 January 2001 00:00 UTC. The stored
 * double must pass through Date and QVariant bit for bit. Conversion from a QDateTime in any zone
 * must give back local time, and values outside QDateTime's range must give an invalid QDateTime,
 * or no Date for the reverse. now() must match the system clock, and the comparison operators must
 * agree with dateIsEarlierThan.
 */
#include "values/date.h"

#include <QTest>
#include <QTimeZone>
#include <QVariant>

#include <bit>
#include <cmath>
#include <limits>

class TestDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsTheStoredDoubleBitExact_data();
    void keepsTheStoredDoubleBitExact();
    void convertsFromAndToDateTime_data();
    void convertsFromAndToDateTime();
    void invalidDateTimeGivesNoDate();
    void valueOutsideDateTimeRangeGivesInvalidDateTime();
    void nowIsTheCurrentTime();
    void ordering_data();
    void ordering();
};

void TestDate::keepsTheStoredDoubleBitExact_data()
{
    QTest::addColumn<double>("seconds");
    QTest::newRow("reference date") << 0.0;
    // Negative zero compares equal to zero, so only the bit comparison below can tell the two
    // apart.
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("before reference date") << -1.5;
    QTest::newRow("sub-millisecond fraction") << 622729800.123456789;
    // The smallest subnormal checks that even the tiniest magnitude is stored unchanged.
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
    // 1210536312 seconds after 2001 lies in 2039, beyond 32-bit Unix time, and the millionth of a
    // second checks that the fraction is kept.
    QTest::newRow("past 2038") << 1210536312.000001;
}

// The archive's dates must survive being held as a Date and in a QVariant unchanged to the bit.
void TestDate::keepsTheStoredDoubleBitExact()
{
    QFETCH(double, seconds);
    const Date date(seconds);
    // bit_cast compares the raw bits, which unlike == separates -0.0 from 0.0 and catches any
    // rounding.
    QCOMPARE(std::bit_cast<quint64>(date.secondsSinceReferenceDate()), std::bit_cast<quint64>(seconds));

    const QVariant variant = QVariant::fromValue(date);
    // The QVariant must report that it can yield a Date before its value is read back.
    QVERIFY(variant.canConvert<Date>());
    QCOMPARE(std::bit_cast<quint64>(variant.value<Date>().secondsSinceReferenceDate()),
             std::bit_cast<quint64>(seconds));
}

void TestDate::convertsFromAndToDateTime_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("seconds");
    const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    QTest::newRow("reference date") << utc(2001, 1, 1, 0, 0, 0) << 0.0;
    // The Unix epoch lies 978307200 seconds before the reference date: 31 years of 365 days plus
    // eight leap days, 11323 days × 86400.
    QTest::newRow("unix epoch") << utc(1970, 1, 1, 0, 0, 0) << -978307200.0;
    QTest::newRow("with milliseconds") << utc(2020, 9, 25, 12, 30, 0, 123) << 622729800.123;
    // Negative values keep their fraction: one millisecond before the reference date is -0.001.
    QTest::newRow("one millisecond before reference") << utc(2000, 12, 31, 23, 59, 59, 999) << -0.001;
    QTest::newRow("past 2038") << utc(2039, 5, 12, 20, 5, 12) << 1210536312.0;
    // 01:00 in Berlin in winter is 00:00 UTC, the reference date itself, so the input's zone must
    // be applied.
    QTest::newRow("other time zone") << QDateTime(QDate(2001, 1, 1), QTime(1, 0), QTimeZone("Europe/Berlin"))
                                     << 0.0;
}

void TestDate::convertsFromAndToDateTime()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(double, seconds);
    const std::optional<Date> date = Date::fromDateTime(dateTime);
    QVERIFY(date);
    QCOMPARE(date->secondsSinceReferenceDate(), seconds);
    // QDateTime equality compares instants, so the local-time result still equals the UTC or
    // Berlin input, while timeSpec confirms it is local.
    QCOMPARE(date->toDateTime(), dateTime);
    QCOMPARE(date->toDateTime().timeSpec(), Qt::LocalTime);
}

void TestDate::invalidDateTimeGivesNoDate()
{
    QVERIFY(!Date::fromDateTime(QDateTime()));
}

void TestDate::valueOutsideDateTimeRangeGivesInvalidDateTime()
{
    QVERIFY(!Date(std::numeric_limits<double>::quiet_NaN()).toDateTime().isValid());
    QVERIFY(!Date(std::numeric_limits<double>::infinity()).toDateTime().isValid());
    // -1e300 seconds is far outside the range QDateTime can hold.
    QVERIFY(!Date(-1e300).toDateTime().isValid());
}

void TestDate::nowIsTheCurrentTime()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const Date now = Date::now();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // Scaling to milliseconds puts now on the same scale as currentMSecsSinceEpoch.
    const double nowMsecs = now.secondsSinceUnixEpoch() * 1000.0;
    // QDateTime truncates to whole milliseconds; the system clock has finer steps.
    QVERIFY(nowMsecs >= double(before) && nowMsecs < double(after + 1));
}

void TestDate::ordering_data()
{
    QTest::addColumn<double>("date");
    QTest::addColumn<double>("other");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("equal");
    QTest::newRow("equal") << 5000.0 << 5000.0 << false << true;
    QTest::newRow("one second earlier") << 4999.0 << 5000.0 << true << false;
    QTest::newRow("one second later") << 5001.0 << 5000.0 << false << false;
    // A tenth of a millisecond already counts as earlier, so ordering does not round to whole
    // seconds or milliseconds.
    QTest::newRow("a fraction earlier") << 4999.9999 << 5000.0 << true << false;
    QTest::newRow("before reference date") << -10.0 << 0.0 << true << false;
}

void TestDate::ordering()
{
    QFETCH(double, date);
    QFETCH(double, other);
    QFETCH(bool, earlier);
    QFETCH(bool, equal);
    QCOMPARE(dateIsEarlierThan(Date(date), Date(other)), earlier);
    QCOMPARE(Date(date) < Date(other), earlier);
    QCOMPARE(Date(date) == Date(other), equal);
    // Greater-than must hold exactly when neither less-than nor equality does.
    QCOMPARE(Date(date) > Date(other), !earlier && !equal);
}

QTEST_GUILESS_MAIN(TestDate)
#include "tst_date.moc"
