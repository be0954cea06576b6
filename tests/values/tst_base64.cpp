/*
 * Exercises the base64 helpers in both directions. On encoding, the width is rounded down to a
 * multiple of four, lines are wrapped with CR LF, and a width that rounds to zero or below gives a
 * single line. Empty input gives no result. On decoding, characters outside the alphabet are
 * skipped and padding is allowed only at the end. Input that yields no bytes is refused, and the
 * text variants use UTF-8 and reject invalid sequences.
 */
#include "values/base64.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// 0, 1, 2, … as bytes: 100 of them encode to 136 characters.
QByteArray countingBytes(int count)
{
    // Zero-filling is skipped because the loop writes every byte.
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        // Sequential values make the data deterministic, so line lengths and round trips can be
        // checked exactly.
        bytes[i] = char(i);
    }
    return bytes;
}

} // namespace

class TestBase64 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesShortTexts_data();
    void encodesShortTexts();
    void wrapsLines_data();
    void wrapsLines();
    void emptyInputGivesNoResult();
    void decodesIgnoringForeignCharacters_data();
    void decodesIgnoringForeignCharacters();
    void undecodableGivesNoResult_data();
    void undecodableGivesNoResult();
    void textsAreUtf8_data();
    void textsAreUtf8();
    void invalidUtf8GivesNoText();
    void unpairedSurrogateIsReplaced();
};

void TestBase64::encodesShortTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one byte") << "f"_ba << qsizetype(0) << u"Zg=="_s;
    QTest::newRow("two bytes") << "fo"_ba << qsizetype(0) << u"Zm8="_s;
    QTest::newRow("three bytes") << "foo"_ba << qsizetype(0) << u"Zm9v"_s;
    QTest::newRow("all bits") << "\xfb\xff\xbf"_ba << qsizetype(0) << u"+/+/"_s;
    // 16 characters at width 10: chunks of 8.
    QTest::newRow("width 10") << "foobarbazqux"_ba << qsizetype(10) << u"Zm9vYmFy\r\nYmF6cXV4"_s;
    // Nine bytes give 12 characters, so the second line holds only the remaining 4.
    QTest::newRow("width 10, text of 12") << "foobarbaz"_ba << qsizetype(10) << u"Zm9vYmFy\r\nYmF6"_s;
    // Six bytes give exactly 8 characters, one full line at the effective width 8, and no break
    // follows it.
    QTest::newRow("width 10, text of 8 not wrapped") << "foobar"_ba << qsizetype(10) << u"Zm9vYmFy"_s;
    QTest::newRow("width 4") << "foobar"_ba << qsizetype(4) << u"Zm9v\r\nYmFy"_s;
    // 7 is rounded down to 4, so the output matches the width 4 row.
    QTest::newRow("width 7 rounds to 4") << "foobar"_ba << qsizetype(7) << u"Zm9v\r\nYmFy"_s;
    // Lines of width rounded down to a multiple of four would be empty: one line.
    QTest::newRow("width 1") << "foobar"_ba << qsizetype(1) << u"Zm9vYmFy"_s;
    QTest::newRow("width 2") << "foobar"_ba << qsizetype(2) << u"Zm9vYmFy"_s;
    QTest::newRow("width 3") << "foobar"_ba << qsizetype(3) << u"Zm9vYmFy"_s;
    // A negative width is treated like zero: no wrapping.
    QTest::newRow("negative width") << "foobar"_ba << qsizetype(-8) << u"Zm9vYmFy"_s;
}

void TestBase64::encodesShortTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, width);
    QFETCH(QString, expected);
    QCOMPARE(base64StringFromBytes(bytes, width), expected);
}

void TestBase64::wrapsLines_data()
{
    QTest::addColumn<int>("byteCount");
    QTest::addColumn<qsizetype>("width");
    QTest::addColumn<QList<int>>("lineLengths");
    // 100 bytes are 33 groups of three plus one byte, padded to a 34th group, so 34 × 4 = 136
    // characters.
    QTest::newRow("width 0 is one line") << 100 << qsizetype(0) << QList<int>{136};
    QTest::newRow("no width is one line") << 100 << qsizetype(-1) << QList<int>{136};
    QTest::newRow("width 76") << 100 << qsizetype(76) << QList<int>{76, 60};
    QTest::newRow("width 76, exactly one line") << 57 << qsizetype(76) << QList<int>{76};
    QTest::newRow("width 76, exactly two lines") << 114 << qsizetype(76) << QList<int>{76, 76};
    // 136 = 64 + 64 + 8.
    QTest::newRow("width 64") << 100 << qsizetype(64) << QList<int>{64, 64, 8};
    QTest::newRow("width 64, exactly one line") << 48 << qsizetype(64) << QList<int>{64};
    // 49 bytes give 17 groups, or 68 characters, so one group of 4 spills onto a second line.
    QTest::newRow("width 64, one byte more") << 49 << qsizetype(64) << QList<int>{64, 4};
    // QList<int>(17, 8) is 17 entries of 8: width 10 rounds to 8, and 136 / 8 is exactly 17.
    QTest::newRow("width 10") << 100 << qsizetype(10) << QList<int>(17, 8);
    QTest::newRow("width 136, exactly the text") << 100 << qsizetype(136) << QList<int>{136};
}

void TestBase64::wrapsLines()
{
    QFETCH(int, byteCount);
    QFETCH(qsizetype, width);
    QFETCH(QList<int>, lineLengths);
    const QByteArray bytes = countingBytes(byteCount);
    const std::optional<QString> encoded = base64StringFromBytes(bytes, width);
    QVERIFY(encoded);
    // No line break may follow the last line, even when the length is an exact multiple of the
    // width, as in the exact rows.
    QVERIFY(!encoded->endsWith(u"\r\n"));
    const QStringList lines = encoded->split(u"\r\n"_s);
    QList<int> lengths;
    for (const QString &line : lines) {
        lengths.append(int(line.size()));
    }
    QCOMPARE(lengths, lineLengths);
    // Joining the lines must give Qt's own unwrapped encoding, so wrapping only inserts breaks and
    // changes no character.
    QCOMPARE(lines.join(QString()).toLatin1(), bytes.toBase64());
    // Decoding the wrapped text must give the original bytes back, which needs the decoder to skip
    // CR LF.
    QCOMPARE(bytesFromBase64String(*encoded), bytes);
}

void TestBase64::emptyInputGivesNoResult()
{
    // Empty input gives no result whatever the width, for bytes and text alike, so an empty
    // encoding is never returned.
    QCOMPARE(base64StringFromBytes(QByteArray()), std::nullopt);
    QCOMPARE(base64StringFromBytes(""_ba, 76), std::nullopt);
    QCOMPARE(base64StringFromText(QString()), std::nullopt);
    QCOMPARE(base64StringFromText(u""_s, 64), std::nullopt);
}

void TestBase64::decodesIgnoringForeignCharacters_data()
{
    QTest::addColumn<QString>("base64");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << u"Zm9vYmFy"_s << "foobar"_ba;
    QTest::newRow("CR LF line breaks") << u"Zm9v\r\nYmFy"_s << "foobar"_ba;
    QTest::newRow("spaces and tabs") << u" Zm9v\tYm Fy \n"_s << "foobar"_ba;
    // Asterisk, minus, underscore, colon and a non-ASCII letter are all outside the alphabet used
    // here, and each is skipped.
    QTest::newRow("other characters") << u"Zm9v*YmFy-_:ä"_s << "foobar"_ba;
    QTest::newRow("padding") << u"Zm9vYg=="_s << "foob"_ba;
    // Padding is still recognised as the end of the data when a line break comes before it.
    QTest::newRow("padding after a break") << u"Zm9vYg\r\n=="_s << "foob"_ba;
    QTest::newRow("all bits") << u"+/+/"_s << "\xfb\xff\xbf"_ba;
}

void TestBase64::decodesIgnoringForeignCharacters()
{
    QFETCH(QString, base64);
    QFETCH(QByteArray, bytes);
    QCOMPARE(bytesFromBase64String(base64), bytes);
}

void TestBase64::undecodableGivesNoResult_data()
{
    QTest::addColumn<QString>("base64");
    QTest::newRow("null") << QString();
    QTest::newRow("empty") << u""_s;
    // Once the foreign characters are skipped nothing is left, which counts like empty input.
    QTest::newRow("only foreign characters") << u"\r\n *!"_s;
    QTest::newRow("only padding") << u"===="_s;
    // An "=" followed by more alphabet characters is refused. That holds mid-group, as here, and
    // after a complete padded group, as in the next row.
    QTest::newRow("padding inside") << u"Zm=9vYmFy"_s;
    QTest::newRow("data after padding") << u"Zg==Zm9v"_s;
    // One character carries six bits, less than a byte, so it decodes to nothing and is refused.
    QTest::newRow("a single character decodes to nothing") << u"Z"_s;
}

void TestBase64::undecodableGivesNoResult()
{
    QFETCH(QString, base64);
    QCOMPARE(bytesFromBase64String(base64), std::nullopt);
    // textFromBase64String must refuse every input that bytesFromBase64String refuses.
    QCOMPARE(textFromBase64String(base64), std::nullopt);
}

void TestBase64::textsAreUtf8_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base64");
    QTest::newRow("ascii") << u"foobar"_s << u"Zm9vYmFy"_s;
    QTest::newRow("umlauts and euro") << u"Grüße €"_s << u"R3LDvMOfZSDigqw="_s;
    // A character outside the BMP is a surrogate pair in QString and must round-trip through UTF-8
    // unchanged.
    QTest::newRow("outside the BMP") << u"\U0001D7D8"_s << u"8J2fmA=="_s;
    // A leading U+FEFF is encoded and decoded as an ordinary character, not stripped.
    QTest::newRow("byte order mark kept") << u"\uFEFFa"_s << u"77u/YQ=="_s;
}

void TestBase64::textsAreUtf8()
{
    QFETCH(QString, text);
    QFETCH(QString, base64);
    QCOMPARE(base64StringFromText(text), base64);
    QCOMPARE(textFromBase64String(base64), text);
}

void TestBase64::invalidUtf8GivesNoText()
{
    // 0xFF never occurs in UTF-8; the cut-off euro sign lacks its last byte.
    for (const QByteArray &bytes : {"\xff"_ba, "a\xe2\x82"_ba, "\xc0\xaf"_ba}) {
        // The raw bytes encode and decode without trouble; only the conversion to text must fail.
        const std::optional<QString> base64 = base64StringFromBytes(bytes);
        QVERIFY(base64);
        QCOMPARE(bytesFromBase64String(*base64), bytes);
        QCOMPARE(textFromBase64String(*base64), std::nullopt);
    }
}

void TestBase64::unpairedSurrogateIsReplaced()
{
    // The literal is split so the \xD800 escape cannot take the following b as a further hex
    // digit.
    const std::optional<QString> base64 = base64StringFromText(u"a\xD800"
                                                               u"b");
    QVERIFY(base64);
    const std::optional<QString> text = textFromBase64String(*base64);
    QVERIFY(text);
    // The lone surrogate is replaced by one non-surrogate character rather than dropped, so the
    // length stays 3.
    QCOMPARE(text->size(), 3);
    QCOMPARE(text->front(), u'a');
    QCOMPARE(text->back(), u'b');
    QVERIFY(!text->at(1).isSurrogate());
}

QTEST_GUILESS_MAIN(TestBase64)
#include "tst_base64.moc"
