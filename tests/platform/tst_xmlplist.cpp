/*
 * Tests the XML property-list writer and reader. One test fixes the exact output layout of a
 * dictionary holding every value kind. Round trips must give back an equal value, and the reader
 * must accept forms produced by other writers. Malformed or hostile input must be rejected with a
 * prefixed message, and values XML cannot hold must be refused by the writer. Values are built
 * with the constructors from the plist test support and compared with Value's equality. Nesting on
 * both sides is bounded by MaxNestingDepth, which the error texts give as 32 levels.
 */
#include "platform/plist/plistio.h"
#include "plisttestsupport.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace vellora::plist;
using namespace plisttest;
using namespace Qt::StringLiterals;

namespace {

QByteArray plist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// Wraps one integer in depth levels of single-element arrays; depth 0 gives the bare integer, so
// nestedArrays(MaxNestingDepth) is the deepest value that round-trips and one more level is
// refused.
Value nestedArrays(int depth)
{
    Value value = integer(1);
    for (int i = 0; i < depth; ++i)
        value = array({value});
    return value;
}

} // namespace

class TestXmlPlist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesPlatformLayout();
    void roundTrip_data();
    void roundTrip();
    void reads_data();
    void reads();
    void hostile_data();
    void hostile();
    void writerErrors_data();
    void writerErrors();
};

void TestXmlPlist::writesPlatformLayout()
{
    // The expected output lists the keys in insertion order, not sorted, so the writer must keep
    // the dictionary's own order.
    const Value value = dict({{u"name"_s, str(u"a < b & \"c\""_s)},
                              {u"count"_s, integer(-3)},
                              {u"ratio"_s, real(0.5)},
                              {u"on"_s, boolean(true)},
                              {u"when"_s, Value::fromDate(1210536312.0)},
                              {u"bytes"_s, data("hello"_ba)},
                              {u"ref"_s, uid(7)},
                              {u"list"_s, array({boolean(false)})}});
    // Tabs indent one level per container, and quotes and ampersands are written as entities; a
    // UID has no element of its own and is written as a dictionary with the single key CF$UID.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                "<plist version=\"1.0\">\n"
                                "\t<dict>\n"
                                "\t\t<key>name</key>\n"
                                "\t\t<string>a &lt; b &amp; &quot;c&quot;</string>\n"
                                "\t\t<key>count</key>\n"
                                "\t\t<integer>-3</integer>\n"
                                "\t\t<key>ratio</key>\n"
                                "\t\t<real>0.5</real>\n"
                                "\t\t<key>on</key>\n"
                                "\t\t<true/>\n"
                                "\t\t<key>when</key>\n"
                                "\t\t<date>2039-05-12T20:05:12Z</date>\n"
                                "\t\t<key>bytes</key>\n"
                                "\t\t<data>aGVsbG8=</data>\n"
                                "\t\t<key>ref</key>\n"
                                "\t\t<dict>\n"
                                "\t\t\t<key>CF$UID</key>\n"
                                "\t\t\t<integer>7</integer>\n"
                                "\t\t</dict>\n"
                                "\t\t<key>list</key>\n"
                                "\t\t<array>\n"
                                "\t\t\t<false/>\n"
                                "\t\t</array>\n"
                                "\t</dict>\n"
                                "</plist>\n";
    QCOMPARE(QString::fromUtf8(writeXml(value)), QString::fromUtf8(expected));
}

void TestXmlPlist::roundTrip_data()
{
    QTest::addColumn<Value>("value");

    // NaN is in the reals row, so Value's equality must treat a NaN as equal to itself for
    // QCOMPARE to pass.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // These strings are easy to lose in XML: the empty string, characters above U+FFFF, CR and
    // CRLF (which a parser turns into LF unless they are escaped), leading and trailing blanks,
    // and a CDATA terminator.
    QTest::newRow("strings") << array({str(QString()), str(u"Grüße 😀"_s), str(u"line\r\nbreak\rand\ttab"_s),
                                       str(u"  padded  "_s), str(u"]]> <![CDATA["_s)});
    // The maximum quint64 needs fromUnsigned because it does not fit qint64; both qint64 extremes
    // must also survive as text.
    QTest::newRow("integers") << array({integer(0), integer(-1), integer(std::numeric_limits<qint64>::min()),
                                        integer(std::numeric_limits<qint64>::max()),
                                        Value::fromUnsigned(std::numeric_limits<quint64>::max())});
    // Negative zero, the smallest subnormal (5e-324), NaN and both infinities must all come back
    // from the text form of <real>.
    QTest::newRow("reals") << array(
        {real(0.1), real(-0.0), real(1e300), real(5e-324), real(nan), real(inf), real(-inf)});
    // Seconds relative to the format's reference date, including one far before it; -978307200 is
    // the value the reader gives for the Unix epoch.
    QTest::newRow("dates") << array({Value::fromDate(0), Value::fromDate(-978307200.0),
                                     Value::fromDate(1210536312.0), Value::fromDate(-63113904000.0)});
    QTest::newRow("data") << array({data(QByteArray()), data(QByteArray(1000, '\xff'))});
    // 0xFFFFFFFF is the largest UID accepted; 2^32 is refused in writerErrors.
    QTest::newRow("UIDs") << array({uid(0), uid(0xFFFFFFFFu)});
    // An empty QString is a valid key, and a key holding a CR must round-trip like string content.
    QTest::newRow("containers") << dict({{u"empty array"_s, array({})},
                                         {u"empty dict"_s, dict({})},
                                         {QString(), dict({{u"a\rb"_s, array({array({integer(1)})})}})}});
    QTest::newRow("deepest allowed") << nestedArrays(MaxNestingDepth);
}

void TestXmlPlist::roundTrip()
{
    QFETCH(Value, value);
    QString error;
    const QByteArray xml = writeXml(value, &error);
    QVERIFY2(!xml.isEmpty(), qPrintable(error));
    // readXml is called directly, so only the XML reader is exercised here.
    const std::optional<Value> read = readXml(xml, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read, value);
}

// Forms that other writers produce and that a reader must take.
void TestXmlPlist::reads_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<Value>("expected");

    QTest::newRow("without prolog") << "<plist><string>x</string></plist>"_ba << str(u"x"_s);
    QTest::newRow("DOCTYPE and comments")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<!-- c --><plist version=\"1.0\"><!-- c -->"
           "<array><!-- c --><true/></array></plist><!-- c -->"_ba
        << array({boolean(true)});
    // &apos; and numeric references in decimal and hex are resolved, including one above U+FFFF
    // that becomes a surrogate pair in QString.
    QTest::newRow("predefined and character entities")
        << plist("<string>&lt;&amp;&gt;&quot;&apos;&#228;&#x1F600;</string>") << str(u"<&>\"'ä😀"_s);
    QTest::newRow("CDATA") << plist("<string><![CDATA[<b>&]]></string>") << str(u"<b>&"_s);
    QTest::newRow("empty string element") << plist("<string/>") << str(QString());
    QTest::newRow("integer with spaces and plus") << plist("<integer> +42 </integer>") << integer(42);
    // Hex needs the 0x prefix and may carry a sign in front of it: -0x10 gives -16.
    QTest::newRow("hexadecimal integer") << plist("<integer>0x1F</integer>") << integer(31);
    QTest::newRow("negative hexadecimal") << plist("<integer>-0x10</integer>") << integer(-16);
    QTest::newRow("INT64_MIN") << plist("<integer>-9223372036854775808</integer>")
                               << integer(std::numeric_limits<qint64>::min());
    // The largest unsigned value parses into the unsigned form; one more overflows, as the hostile
    // rows check.
    QTest::newRow("UINT64_MAX") << plist("<integer>18446744073709551615</integer>")
                                << Value::fromUnsigned(std::numeric_limits<quint64>::max());
    // Accepted real forms include an integer, an exponent, infinity spelled in full or as inf with
    // a sign, and no digit before the point.
    QTest::newRow("real forms") << plist("<array><real>1</real><real>-2.5e3</real><real>+infinity</real>"
                                         "<real>-inf</real><real>.5</real></array>")
                                << array({real(1), real(-2500), real(std::numeric_limits<double>::infinity()),
                                          real(-std::numeric_limits<double>::infinity()), real(0.5)});
    // Whitespace inside base64, including newlines and tabs, is skipped.
    QTest::newRow("base64 over lines") << plist("<data>\n\taGVs\n\tbG8=\n</data>") << data("hello"_ba);
    QTest::newRow("date before 2001")
        << plist("<date>1970-01-01T00:00:00Z</date>") << Value::fromDate(-978307200.0);
    // A dictionary becomes a UID only when CF$UID is its single key and its integer fits 32 bits;
    // otherwise it stays a dictionary, so 4294967296 = 2^32 remains an integer.
    QTest::newRow("CF$UID dictionary")
        << plist("<dict><key>CF$UID</key><integer>12</integer></dict>") << uid(12);
    QTest::newRow("CF$UID beside another key stays a dictionary")
        << plist("<dict><key>CF$UID</key><integer>1</integer><key>x</key><true/></dict>")
        << dict({{u"CF$UID"_s, integer(1)}, {u"x"_s, boolean(true)}});
    QTest::newRow("CF$UID out of range stays a dictionary")
        << plist("<dict><key>CF$UID</key><integer>4294967296</integer></dict>")
        << dict({{u"CF$UID"_s, integer(4294967296LL)}});
    // A repeated key overwrites the earlier value and adds no entry: the result has a = 3 and b =
    // 2.
    QTest::newRow("duplicate key keeps the last value")
        << plist("<dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
                 "<key>a</key><integer>3</integer></dict>")
        << dict({{u"a"_s, integer(3)}, {u"b"_s, integer(2)}});
    const QString utf16 = u"<plist><true/></plist>"_s;
    // The bytes FF FE mark little-endian UTF-16, and utf16() supplies the string's code units in
    // host byte order.
    QTest::newRow("UTF-16 document") << QByteArray("\xff\xfe") +
                                            QByteArray(reinterpret_cast<const char *>(utf16.utf16()),
                                                       2 * utf16.size())
                                     << boolean(true);
}

void TestXmlPlist::reads()
{
    QFETCH(QByteArray, xml);
    QFETCH(Value, expected);

    QString error;
    // read rather than readXml: the general entry point must route every row, the UTF-16 one
    // included, to the XML reader.
    const std::optional<Value> value = read(xml, &error);
    QVERIFY2(value, qPrintable(error));
    QCOMPARE(*value, expected);
}

void TestXmlPlist::hostile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");

    // Some expected texts come from Qt's XML tokenizer and others from the property-list layer;
    // each one only has to appear somewhere in the message.
    QTest::newRow("empty") << QByteArray() << u"Premature end of document"_s;
    QTest::newRow("not XML") << "hello"_ba << u"Start tag expected"_s;
    QTest::newRow("other root") << "<dict/>"_ba << u"not a property list"_s;
    QTest::newRow("no value") << plist("") << u"holds no value"_s;
    QTest::newRow("two values") << plist("<true/><false/>") << u"more than one value"_s;
    // For structural XML errors only the line prefix is checked, which the reader adds to the
    // tokenizer's message.
    QTest::newRow("unclosed element") << "<plist><array><true/></plist>"_ba << u"line 1:"_s;
    QTest::newRow("truncated") << "<plist><array><true/>"_ba << u"line 1:"_s;
    QTest::newRow("content after plist") << "<plist><true/></plist><plist/>"_ba << u"line 1:"_s;
    QTest::newRow("unknown element") << plist("<set/>") << u"unknown element <set>"_s;
    QTest::newRow("text in an array") << plist("<array>loose</array>") << u"unexpected text"_s;
    QTest::newRow("element in a string") << plist("<string>a<b/></string>") << u"unexpected element <b>"_s;
    QTest::newRow("value without key") << plist("<dict><true/></dict>") << u"expected <key>"_s;
    QTest::newRow("key without value") << plist("<dict><key>a</key></dict>") << u"has no value"_s;
    QTest::newRow("text in true") << plist("<true>yes</true>") << u"must be empty"_s;
    QTest::newRow("bad integer") << plist("<integer>12a</integer>") << u"invalid integer"_s;
    QTest::newRow("integer above UINT64_MAX")
        << plist("<integer>18446744073709551616</integer>") << u"invalid integer"_s;
    QTest::newRow("integer below INT64_MIN")
        << plist("<integer>-9223372036854775809</integer>") << u"invalid integer"_s;
    QTest::newRow("two signs") << plist("<integer>+-1</integer>") << u"invalid integer"_s;
    QTest::newRow("empty integer") << plist("<integer/>") << u"invalid integer"_s;
    QTest::newRow("bad real") << plist("<real>1.5x</real>") << u"invalid real"_s;
    QTest::newRow("real with two signs") << plist("<real>+-1</real>") << u"invalid real"_s;
    QTest::newRow("date without time") << plist("<date>2039-05-12</date>") << u"invalid date"_s;
    QTest::newRow("date of 30 February") << plist("<date>2039-02-30T00:00:00Z</date>") << u"invalid date"_s;
    QTest::newRow("date hour 24") << plist("<date>2039-05-12T24:00:00Z</date>") << u"invalid date"_s;
    QTest::newRow("bad base64") << plist("<data>a*b=</data>") << u"invalid base64"_s;
    // Entities declared in an internal subset, one referring to another, are refused by name
    // instead of being expanded.
    QTest::newRow("entity declaration")
        << "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
           "<plist><string>&b;</string></plist>"_ba
        << u"entity declarations are not allowed"_s;
    QTest::newRow("undeclared entity")
        << "<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM \"x.dtd\"><plist><string>&ext;</string></plist>"_ba
        << u"undeclared entity"_s;
    QTest::newRow("undeclared entity without DTD") << plist("<string>&ext;</string>") << u"line 2:"_s;
    // MaxNestingDepth + 1 array levels, one more than the deepest value that round-trips.
    QTest::newRow("nesting beyond the limit") << plist(QByteArray("<array>").repeated(MaxNestingDepth + 1) +
                                                       QByteArray("</array>").repeated(MaxNestingDepth + 1))
                                              << u"nesting deeper than 32 levels"_s;
    // The input is never closed, yet the expected error is the depth limit, not the end of the
    // document, so the limit must trip while reading.
    QTest::newRow("100,000-deep nesting")
        << plist(QByteArray("<array>").repeated(100000)) << u"nesting deeper than 32 levels"_s;
    // Each level is a key followed by an open dict, so dictionaries must count towards the limit
    // as well as arrays.
    QTest::newRow("100,000-deep dictionaries")
        << plist(QByteArray("<dict><key>k</key>").repeated(100000)) << u"nesting deeper than 32 levels"_s;
}

void TestXmlPlist::hostile()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);

    QString message;
    const std::optional<Value> value = readXml(xml, &message);
    QVERIFY2(!value, qPrintable(describe(*value)));
    // Every reader error carries the same prefix, whichever layer reported it.
    QVERIFY2(message.startsWith(u"XML property list: "_s), qPrintable(message));
    QVERIFY2(message.contains(error), qPrintable(message));
}

void TestXmlPlist::writerErrors_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("error");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Value() is the default, invalid value, and it is refused even when nested inside an array.
    QTest::newRow("invalid value") << array({Value()}) << u"invalid value"_s;
    // XML 1.0 cannot hold C0 controls other than tab, CR and LF, nor NUL, lone surrogates or
    // U+FFFF, not even as character references.
    QTest::newRow("control character") << str(u"bell\u0007"_s) << u"characters that XML cannot represent"_s;
    QTest::newRow("NUL in a key") << dict({{u"a\u0000"_s, integer(1)}})
                                  << u"characters that XML cannot represent"_s;
    QTest::newRow("unpaired surrogate")
        << str(QString(QChar(0xD800))) << u"characters that XML cannot represent"_s;
    QTest::newRow("U+FFFF") << str(QString(QChar(0xFFFF))) << u"characters that XML cannot represent"_s;
    // The message names the UID: 2^32 = 4294967296.
    QTest::newRow("UID 2^32") << uid(0x100000000ULL) << u"UID 4294967296 above 2^32-1"_s;
    // NaN gets the same message as a date after year 9999; 3e11 seconds is about 9,500 years after
    // the reference date.
    QTest::newRow("NaN date") << Value::fromDate(nan) << u"outside the years 1 to 9999"_s;
    QTest::newRow("date after 9999") << Value::fromDate(3e11) << u"outside the years 1 to 9999"_s;
    QTest::newRow("too deep") << nestedArrays(MaxNestingDepth + 1) << u"nested deeper than 32"_s;
    // Shared containers cannot be shared in XML; 2^40 elements are refused, not expanded.
    Value bomb = integer(1);
    // Four copies per level over 30 levels: 4^30 = 2^40 integers once written out.
    for (int i = 0; i < 30; ++i)
        bomb = array({bomb, bomb, bomb, bomb});
    QTest::newRow("shared containers expanding too far") << bomb << u"expands to more than"_s;
}

void TestXmlPlist::writerErrors()
{
    QFETCH(Value, value);
    QFETCH(QString, error);

    QString message;
    // An empty result signals failure, and the reason is written through the message pointer.
    QVERIFY(writeXml(value, &message).isEmpty());
    QVERIFY2(message.contains(error), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestXmlPlist)
#include "tst_xmlplist.moc"
