/*
 * Pins down how queryDictionary turns the query of a hierarchical vellora URL into a name-to-value
 * map. Some rows give no map at all: a missing query, a query under three characters, or a URL
 * without "//". Other rows drop single pieces while the rest still parse: pieces without "=",
 * empty values, values that fail to percent-decode, anything after a second "=", and anything
 * after "#". A separate test checks that a query of 10000 pairs is read in full.
 */
#include "shell/urlquery.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Parameters = QMap<QString, QString>;

class TestUrlQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryDictionary_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("hasResult");
        QTest::addColumn<Parameters>("parameters");

        QTest::newRow("two values, one escaped")
            << u"vellora://action?a=1&b=%20x"_s << true << Parameters{{u"a"_s, u"1"_s}, {u"b"_s, u" x"_s}};
        // "ab" is only two characters long, so the whole URL gives no result rather than an empty
        // map.
        QTest::newRow("query shorter than three") << u"vellora://action?ab"_s << false << Parameters{};
        QTest::newRow("no query") << u"vellora://preferences"_s << false << Parameters{};
        QTest::newRow("not hierarchical") << u"vellora:action?a=1"_s << false << Parameters{};
        QTest::newRow("short piece skipped")
            << u"vellora://action?x=&a=1"_s << true << Parameters{{u"a"_s, u"1"_s}};
        // The trailing "+" of the first value is dropped, not turned into a space, so a is just 1.
        QTest::newRow("plus before ampersand dropped")
            << u"vellora://action?a=1+&b=2"_s << true << Parameters{{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}};
        QTest::newRow("third part ignored")
            << u"vellora://action?a=1=2"_s << true << Parameters{{u"a"_s, u"1"_s}};
        QTest::newRow("piece without equals skipped")
            << u"vellora://action?abc&d=4"_s << true << Parameters{{u"d"_s, u"4"_s}};
        // The first two values fail to decode and leave no entry, while the valid UTF-8 escape for
        // c decodes to ä.
        QTest::newRow("undecodable value leaves no entry")
            << u"vellora://action?a=%ZZ&b=%FF&c=%C3%A4"_s << true << Parameters{{u"c"_s, u"ä"_s}};
        QTest::newRow("fragment left out")
            << u"vellora://action?a=1#b=2"_s << true << Parameters{{u"a"_s, u"1"_s}};
        // Only values are percent-decoded; the name keeps %41 as written.
        QTest::newRow("name is not decoded")
            << u"vellora://action?n%41me=v"_s << true << Parameters{{u"n%41me"_s, u"v"_s}};
    }

    void queryDictionary()
    {
        QFETCH(QString, url);
        QFETCH(bool, hasResult);
        QFETCH(Parameters, parameters);

        const std::optional<Parameters> result = ::queryDictionary(url);
        // hasResult is compared first, and the map is compared only when present, so a missing
        // result fails cleanly without dereferencing an empty optional.
        QCOMPARE(result.has_value(), hasResult);
        if (result)
            QCOMPARE(*result, parameters);
    }

    void longQueryIsParsedWhole()
    {
        QString query;
        // Every piece ends with "&", so the query ends in a trailing ampersand that must neither
        // add an entry nor stop parsing.
        for (int i = 0; i < 10000; ++i)
            query += u"k%1=%2&"_s.arg(i).arg(i);
        const std::optional<Parameters> result = ::queryDictionary(u"vellora://action?"_s + query);
        QVERIFY(result);
        QCOMPARE(result->size(), 10000);
        // Finding the last key shows parsing reached the end of the long query.
        QCOMPARE(result->value(u"k9999"_s), u"9999"_s);
    }
};

QTEST_GUILESS_MAIN(TestUrlQuery)
#include "tst_urlquery.moc"
