/*
 * Checks the string cleaners: nonNilString, allowedPathString for file names, csvString and
 * csvStringIsShortened for CSV fields, extensionUPPERCASEString, and URLDecodedString. Expected
 * outputs are exact strings. The shortening rows use a localized ellipsis and texts built with a
 * set number of capitals, because more capitals make the cut come earlier. URL decoding returns an
 * empty optional for malformed input, and several cleaners are checked never to return a null
 * QString.
 */
#include "values/stringconversions.h"

#include "localize/localizedstring.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString ellipsis()
{
    // The ellipsis comes from the localized strings, so the expected texts follow whatever the
    // tests' locale resolves it to.
    return localizedString(u"PRINTOUT_LOCALIZED_ELLIPSES"_s);
}

// A text of the given length in UTF-16 code units whose first `capitals` characters are capitals.
QString textWithCapitals(qsizetype length, qsizetype capitals)
{
    // All capitals come first, so first(n) shows exactly how many capitals are kept after a cut.
    return QString(capitals, u'K') + QString(length - capitals, u'k');
}

// Every punctuation mark, currency sign and symbol that csvString is expected to keep, joined into
// one string that must come back unchanged.
const QString allSummaryExtras =
    u"_,.;\u00B7'=+-\u00A7\u2022@#$\u20AC\u00A5\u00A3\u20BD\u20A8\u20A4\u20AD\u20B1\u20BA"
    u"\u00A2\u0E3F\u20A0\u20A3\u20B0\u20A7\u20AF\u20B6\u20B3\u00AE\u00A9\u2117\u2122"
    u"\u2120()[]&/|<>?!%\u2026 "_s;

} // namespace

class TestStringConversions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nonNilString_data();
    void nonNilString();
    void allowedPathString_data();
    void allowedPathString();
    void csvString_data();
    void csvString();
    void csvStringIsShortened_data();
    void csvStringIsShortened();
    void extensionUPPERCASEString_data();
    void extensionUPPERCASEString();
    void URLDecodedString_data();
    void URLDecodedString();
};

void TestStringConversions::nonNilString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << QString() << u""_s;
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("text") << u"RE-"_s << u"RE-"_s;
    QTest::newRow("space") << u" "_s << u" "_s;
}

void TestStringConversions::nonNilString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString result = ::nonNilString(text);
    QCOMPARE(result, expected);
    // A null input must still give a non-null empty string, which QCOMPARE alone would not tell
    // apart.
    QVERIFY(!result.isNull());
}

void TestStringConversions::allowedPathString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << QString() << u""_s;
    // Slash and colon are removed without a replacement, so the parts join up.
    QTest::newRow("voucher number") << u"RE/2021:17"_s << u"RE202117"_s;
    QTest::newRow("umlaut and hyphen stay") << u"Beleg ä-1"_s << u"Beleg ä-1"_s;
    QTest::newRow("slash colon asterisk") << u"AB/12:34*"_s << u"AB1234"_s;
    // Only & is removed; the spaces on both sides of it stay, giving two spaces in a row.
    QTest::newRow("only the ampersand goes") << u"Müller & Söhne"_s << u"Müller  Söhne"_s;
    QTest::newRow("path extras") << u"a.b-c_d e"_s << u"a.b-c_d e"_s;
    QTest::newRow("sharp s and accents") << u"Straße Café"_s << u"Straße Café"_s;
    // Combining marks, other-script digits, Roman numerals and digits outside the basic plane are
    // all kept.
    QTest::newRow("combining mark") << u"e\u0301"_s << u"e\u0301"_s;
    QTest::newRow("arabic-indic digits") << u"\u0663\u0664"_s << u"\u0663\u0664"_s;
    QTest::newRow("roman numeral") << u"\u216B"_s << u"\u216B"_s;
    QTest::newRow("digit outside the BMP") << u"x\U0001D7D8y"_s << u"x\U0001D7D8y"_s;
    // The emoji's two surrogates are removed together, not one half only.
    QTest::newRow("emoji goes whole") << u"a\U0001F600b"_s << u"ab"_s;
    // Surrogate halves without a partner are removed, whichever half they are.
    QTest::newRow("unpaired surrogates go") << u"a\xD800"
                                               u"b\xDC00"
                                               u"c"_s
                                            << u"abc"_s;
    QTest::newRow("tab and line break") << u"a\tb\nc\r"_s << u"abc"_s;
    QTest::newRow("backslash and quotes") << u"a\\b\"c'd"_s << u"abcd"_s;
    // U+00A0 is removed, though the ordinary space is kept.
    QTest::newRow("no-break space is not a space") << u"a\u00A0b"_s << u"ab"_s;
    QTest::newRow("nothing left") << u"/:*?"_s << u""_s;
}

void TestStringConversions::allowedPathString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString result = ::allowedPathString(text);
    QCOMPARE(result, expected);
    QVERIFY(!result.isNull());
}

void TestStringConversions::csvString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << QString() << u""_s;
    // Tab, CR and LF are removed with no space in their place, so the words run together.
    QTest::newRow("tab and line breaks") << u"Miete\tJuli\r\n2023"_s << u"MieteJuli2023"_s;
    QTest::newRow("semicolons and bars stay") << u"a;b|c"_s << u"a;b|c"_s;
    QTest::newRow("quotation mark goes") << u"\"Quote\""_s << u"Quote"_s;
    QTest::newRow("deleted punctuation") << u"a\\b:c*d{e}f^g~h`i"_s << u"abcdefghi"_s;
    QTest::newRow("all summary extras stay") << allSummaryExtras << allSummaryExtras;
    QTest::newRow("amounts") << u"1.234,56 € / £ 12"_s << u"1.234,56 € / £ 12"_s;
    QTest::newRow("letters of any script") << u"Ελλάδα Россия 日本"_s << u"Ελλάδα Россия 日本"_s;
    QTest::newRow("emoji goes whole") << u"ok\U0001F44D"_s << u"ok"_s;
    QTest::newRow("digit outside the BMP") << u"\U0001D7D8"_s << u"\U0001D7D8"_s;
    // Currency signs not listed in allSummaryExtras are removed.
    QTest::newRow("other currency signs go") << u"\u20B9\u20A9"_s << u""_s;
}

void TestStringConversions::csvString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::csvString(text), expected);
}

void TestStringConversions::csvStringIsShortened_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isShortened");
    QTest::addColumn<qsizetype>("toIndex");
    QTest::addColumn<QString>("expected");

    const QString long300 = textWithCapitals(300, 50);
    // With isShortened false nothing is cut, whatever the length; the text is only cleaned.
    QTest::newRow("not shortened however long") << long300 << false << qsizetype(100) << long300;
    QTest::newRow("not shortened, still cleaned") << u"a\tb"_s << false << qsizetype(0) << u"ab"_s;
    // A null text with shortening on still gives an empty string.
    QTest::newRow("absent") << QString() << true << qsizetype(100) << u""_s;

    const QString text101 = textWithCapitals(101, 20);
    // One code unit over the limit is still returned whole; cutting starts at two over.
    QTest::newRow("101 returned whole") << text101 << true << qsizetype(100) << text101;
    const QString text102few = textWithCapitals(102, 5);
    QTest::newRow("102 with 5 capitals")
        << text102few << true << qsizetype(100) << text102few.first(100) + ellipsis();
    const QString text102ten = textWithCapitals(102, 10);
    QTest::newRow("102 with 10 capitals")
        << text102ten << true << qsizetype(100) << text102ten.first(100) + ellipsis();
    const QString text102many = textWithCapitals(102, 11);
    // More than ten capitals cuts the text shorter: 75 code units at limit 100, instead of 100.
    QTest::newRow("102 with 11 capitals")
        << text102many << true << qsizetype(100) << text102many.first(75) + ellipsis();
    // Title-case letters count as capitals; a capital outside the BMP counts once.
    const QString titleCase = QString(11, u'\u01C5') + QString(91, u'x');
    // Title-case letters such as ǅ count as capitals.
    QTest::newRow("title-case capitals")
        << titleCase << true << qsizetype(100) << titleCase.first(75) + ellipsis();
    // Eleven capitals outside the basic plane take 22 code units but count as eleven, enough for
    // the shorter cut.
    const QString wideCapitals = QString(u"\U0001D400"_s).repeated(11) + QString(80, u'x');
    QTest::newRow("capitals outside the BMP")
        << wideCapitals << true << qsizetype(100) << wideCapitals.first(75) + ellipsis();
    // Deleted characters do not count.
    const QString withTabs = text101 + u"\t\t\t"_s;
    // The three tabs are removed first, leaving 101 code units, which is returned whole.
    QTest::newRow("cleaned before measuring") << withTabs << true << qsizetype(100) << text101;

    const QString text21 = textWithCapitals(21, 15);
    QTest::newRow("limit 20, 21 returned whole") << text21 << true << qsizetype(20) << text21;
    const QString text22 = textWithCapitals(22, 11);
    // With the limit 20, eleven capitals cut at 10.
    QTest::newRow("limit 20, 11 capitals")
        << text22 << true << qsizetype(20) << text22.first(10) + ellipsis();
    QTest::newRow("limit 20, 10 capitals") << textWithCapitals(22, 10) << true << qsizetype(20)
                                           << textWithCapitals(22, 10).first(20) + ellipsis();
    // With the limit 26, eleven capitals cut at 1.
    QTest::newRow("limit 26, 11 capitals") << textWithCapitals(40, 11) << true << qsizetype(26)
                                           << textWithCapitals(40, 11).first(1) + ellipsis();
    QTest::newRow("limit 0") << u"ab"_s << true << qsizetype(0) << ellipsis();
    // A negative limit acts as 0, so only the ellipsis is left.
    QTest::newRow("negative limit counts as 0") << u"ab"_s << true << qsizetype(-5) << ellipsis();

    // The 100th and 101st code units are one character: the cut moves before it.
    const QString pairAtCut = QString(99, u'a') + u"\U0001D7D8"_s + u"bc"_s;
    QTest::newRow("cut before a surrogate pair")
        << pairAtCut << true << qsizetype(100) << QString(99, u'a') + ellipsis();
}

void TestStringConversions::csvStringIsShortened()
{
    QFETCH(QString, text);
    QFETCH(bool, isShortened);
    QFETCH(qsizetype, toIndex);
    QFETCH(QString, expected);
    QCOMPARE(::csvStringIsShortened(text, isShortened, toIndex), expected);
}

void TestStringConversions::extensionUPPERCASEString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << QString() << u""_s;
    QTest::newRow("pdf") << u"pdf"_s << u"PDF"_s;
    QTest::newRow("jpeg") << u"jpeg"_s << u"JPEG"_s;
    QTest::newRow("xlsx") << u"xlsx"_s << u"XLSX"_s;
    // Five characters are uppercased in full.
    QTest::newRow("pages, five") << u"pages"_s << u"PAGES"_s;
    // Six or more keep the first three letters and add the ellipsis, uppercased too.
    QTest::newRow("backup, six") << u"backup"_s << u"BAC"_s + ellipsis().toUpper();
    QTest::newRow("numbers") << u"numbers"_s << u"NUM"_s + ellipsis().toUpper();
    QTest::newRow("already upper case") << u"TIFF"_s << u"TIFF"_s;
    // ß uppercases to "SS", so three letters give four and are not shortened.
    QTest::newRow("sharp s") << u"maß"_s << u"MASS"_s;
}

void TestStringConversions::extensionUPPERCASEString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::extensionUPPERCASEString(text), expected);
}

void TestStringConversions::URLDecodedString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("expected");
    // A null input decodes to an empty string and not to an empty optional.
    QTest::newRow("absent") << QString() << std::optional(u""_s);
    QTest::newRow("no escapes") << u"Rechnung"_s << std::optional(u"Rechnung"_s);
    QTest::newRow("space") << u"a%20b"_s << std::optional(u"a b"_s);
    // Percent escapes are read as UTF-8 bytes, so three escapes make one €.
    QTest::newRow("euro sign") << u"%E2%82%AC"_s << std::optional(u"€"_s);
    QTest::newRow("lower-case hex") << u"%e2%82%ac"_s << std::optional(u"€"_s);
    // '+' stays a plus sign and is not turned into a space.
    QTest::newRow("plus stays") << u"a+b"_s << std::optional(u"a+b"_s);
    // Only one pass: %25 becomes '%', and the 25 after it is not decoded again.
    QTest::newRow("decoded once only") << u"%2525"_s << std::optional(u"%25"_s);
    // Characters that are not escapes, ü and ß here, are left as they are.
    QTest::newRow("characters stay as they are") << u"Grüße%21"_s << std::optional(u"Grüße!"_s);
    QTest::newRow("escape at the end") << u"100%25"_s << std::optional(u"100%"_s);
    // Any byte sequence that is not valid UTF-8 gives an empty optional: a lone FF, a cut-off
    // sequence, an overlong form or an encoded surrogate.
    QTest::newRow("byte FF") << u"%FF"_s << std::optional<QString>();
    QTest::newRow("cut-off sequence") << u"%E2%82"_s << std::optional<QString>();
    QTest::newRow("overlong slash") << u"%C0%AF"_s << std::optional<QString>();
    QTest::newRow("encoded surrogate") << u"%ED%A0%80"_s << std::optional<QString>();
    // A '%' without two hex digits after it makes the whole result empty, and the text is not
    // returned as it stands.
    QTest::newRow("lone percent") << u"100%"_s << std::optional<QString>();
    QTest::newRow("one digit") << u"%2"_s << std::optional<QString>();
    QTest::newRow("not hexadecimal") << u"%zz"_s << std::optional<QString>();
}

void TestStringConversions::URLDecodedString()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(::URLDecodedString(text), expected);
}

QTEST_GUILESS_MAIN(TestStringConversions)
#include "tst_stringconversions.moc"
