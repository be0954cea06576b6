/*
 * Checks vellora::text::rtfText, which turns RTF bytes into plain text or returns no value for
 * input it does not take as RTF. Each readsText row pairs a small RTF string with the exact
 * QString it must give, and refusesOtherFormats expects std::nullopt. deepNestingNeedsNoStack
 * builds inputs with up to a million nested groups that must still yield their text.
 * readsLibreOfficeDocument compares the whole text of a fixture file.
 */
#include "platform/text/rtftext.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRtfText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsLibreOfficeDocument();
    void readsText_data();
    void readsText();
    void refusesOtherFormats_data();
    void refusesOtherFormats();
    void deepNestingNeedsNoStack_data();
    void deepNestingNeedsNoStack();
};

void TestRtfText::readsLibreOfficeDocument()
{
    // VELLORA_TEXT_FIXTURES is joined to the file name by literal concatenation, so it must expand
    // to a string literal.
    QFile file(QStringLiteral(VELLORA_TEXT_FIXTURES "/sample.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<QString> text = vellora::text::rtfText(file.readAll());
    QVERIFY(text);
    QCOMPARE(*text, u"Rechnung Nr. 17: Grüße aus München, Preis 42 €\tnetto\n"
                    u"Second paragraph: Äpfel, Öl, Übermaß and “quotes”.\n"_s);
}

void TestRtfText::readsText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // \par and \line both give a newline and \tab a tab; the closing \par adds the trailing
    // newline.
    QTest::newRow("paragraphs, lines and tabs")
        << "{\\rtf1 one\\par two\\line three\\tab four\\par}"_ba << u"one\ntwo\nthree\tfour\n"_s;
    // Raw CR and LF bytes in the source are dropped, so one\r\ntwo joins to onetwo.
    QTest::newRow("line ends in the file are no text") << "{\\rtf1 one\r\ntwo\nthree}"_ba << u"onetwothree"_s;
    // The single space after \b0 ends that control word, so only the second space reaches the
    // text.
    QTest::newRow("space after a control word belongs to it")
        << "{\\rtf1\\b bold\\b0  plain}"_ba << u"bold plain"_s;
    QTest::newRow("hex bytes in the default code page")
        << "{\\rtf1\\ansi Gr\\'fc\\'dfe \\'80 \\'84x\\'93}"_ba << u"Grüße € „x“"_s;
    QTest::newRow("hex bytes in the document's code page")
        << "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}"_ba << u"Привет"_s;
    // Bytes follow \fcharset161 only inside the group that selects \f1; the \'e4 after the group
    // gives ä again, so the font choice ends with its group.
    QTest::newRow("hex bytes in a font's character set")
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset161 Greek;}}"
           "\\'e4 {\\f1 \\'e1\\'e2\\'e3} \\'e4}"_ba
        << u"ä αβγ ä"_s;
    // In code page 932 a lead byte and the next escape form one character, so four escapes give
    // two characters.
    QTest::newRow("double-byte characters over two escapes")
        << "{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}"_ba << u"日本"_s;
    // \deff1 makes font 1's \fcharset238 apply before any \f appears; \plain\f0 then switches to
    // font 0, which names no character set.
    QTest::newRow("default font's character set")
        << "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 EE;}}\\'b9\\'e6 {\\plain\\f0 \\'e6}}"_ba
        << u"ąć æ"_s;
    QTest::newRow("mac code page") << "{\\rtf1\\mac \\'8a\\'9a}"_ba << u"äö"_s;
    QTest::newRow("unicode with one fallback") << "{\\rtf1\\u8364?\\u252\\'fc!}"_ba << u"€ü!"_s;
    QTest::newRow("unicode with two fallbacks") << "{\\rtf1\\uc2\\u26085\\'93\\'fa end}"_ba << u"日 end"_s;
    QTest::newRow("unicode without fallback") << "{\\rtf1\\uc0\\u8364 x}"_ba << u"€x"_s;
    QTest::newRow("fallback counts a control word as one") << "{\\rtf1\\u8364\\emdash x}"_ba << u"€x"_s;
    // A fallback count of 3 would swallow abc, but the closing brace ends the skip first.
    QTest::newRow("group end stops the fallback") << "{\\rtf1{\\uc3\\u8364}abc}"_ba << u"€abc"_s;
    QTest::newRow("fallback count is the group's") << "{\\rtf1{\\uc2 x}\\u8364??}"_ba << u"x€?"_s;
    // A negative parameter is taken as 65536 plus it: -3913 gives 61623, which is U+F0B7.
    QTest::newRow("negative unicode parameter") << "{\\rtf1\\u-3913?}"_ba << u"\uF0B7"_s;
    // -10179 and -8704 become 0xD83D and 0xDE00, a high and a low surrogate that join into one
    // character.
    QTest::newRow("surrogate pair") << "{\\rtf1\\u-10179?\\u-8704?}"_ba << u"😀"_s;
    QTest::newRow("escaped braces and backslash") << "{\\rtf1 a\\{b\\}c\\\\d}"_ba << u"a{b}c\\d"_s;
    QTest::newRow("special characters")
        << "{\\rtf1 a\\~b\\_c\\-d\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}"_ba
        << u"a\u00A0b\u2011cd—–•‘’“”"_s;
    // \cell gives a tab and \row a newline, so the row ends in a tab before its newline.
    QTest::newRow("table cells and rows") << "{\\rtf1\\trowd a\\cell b\\cell\\row}"_ba << u"a\tb\t\n"_s;
    QTest::newRow("tables and info left out")
        << "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1;}{\\stylesheet{\\s0 Normal;}}"
           "{\\info{\\title Title}{\\author Me}}text}"_ba
        << u"text"_s;
    // A group opened by \* is dropped whole, nested groups included, even for a destination name
    // the reader does not know.
    QTest::newRow("ignorable destinations left out")
        << "{\\rtf1 a{\\*\\generator Writer;}{\\*\\unknownthing {nested} x}b}"_ba << u"ab"_s;
    QTest::newRow("pictures, headers, footers, footnotes left out")
        << "{\\rtf1 a{\\pict\\pngblip 89504e47}{\\header H}{\\footer F}{\\footnote N}b}"_ba << u"ab"_s;
    QTest::newRow("field result kept, instruction left out")
        << "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt the site}} now}"_ba
        << u"see the site now"_s;
    // \bin5 takes the next five bytes raw, so the braces among them neither open nor close groups.
    QTest::newRow("binary data passed over") << "{\\rtf1 a{\\*\\blob\\bin5 }{\\x}}b}"_ba << u"ab"_s;
    QTest::newRow("binary data in text") << "{\\rtf1 a\\bin3 {}}b}"_ba << u"ab"_s;
    // A length past the end skips the rest without failing and keeps the text read so far.
    QTest::newRow("binary length past the end") << "{\\rtf1 a\\bin999999 xyz"_ba << u"a"_s;
    QTest::newRow("closing brace too many") << "{\\rtf1 a}}b}c"_ba << u"abc"_s;
    QTest::newRow("braces never closed") << "{\\rtf1 a{\\b b{\\i c"_ba << u"abc"_s;
    QTest::newRow("backslash at the end") << "{\\rtf1 a\\"_ba << u"a"_s;
    // A cut hex escape is not refused; its lone digit stays as text.
    QTest::newRow("cut hex escape") << "{\\rtf1 a\\'e"_ba << u"ae"_s;
    // The \' is dropped and the non-hex zz stays as text.
    QTest::newRow("invalid hex escape") << "{\\rtf1 a\\'zzb}"_ba << u"azzb"_s;
    QTest::newRow("huge parameter") << "{\\rtf1\\uc99999999999999 \\u65 abc}"_ba << u"A"_s;
    QTest::newRow("escaped line end is a paragraph") << "{\\rtf1 a\\\nb}"_ba << u"a\nb"_s;
}

void TestRtfText::readsText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    const std::optional<QString> text = vellora::text::rtfText(rtf);
    QVERIFY(text);
    QCOMPARE(*text, expected);
}

void TestRtfText::refusesOtherFormats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << "just text"_ba;
    QTest::newRow("HTML") << "<html><body>x</body></html>"_ba;
    // A brace that is not followed by \rtf is refused.
    QTest::newRow("brace without rtf") << "{\\pard x}"_ba;
}

void TestRtfText::refusesOtherFormats()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(vellora::text::rtfText(bytes), std::nullopt);
}

void TestRtfText::deepNestingNeedsNoStack_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("closed");
    QTest::newRow("100,000 groups, closed") << 100000 << true;
    QTest::newRow("100,000 groups, never closed") << 100000 << false;
    QTest::newRow("1,000,000 groups, closed") << 1000000 << true;
}

void TestRtfText::deepNestingNeedsNoStack()
{
    QFETCH(int, depth);
    QFETCH(bool, closed);
    QByteArray rtf = "{\\rtf1 a"_ba;
    // The input is a, then depth open braces, \'e4, optionally as many closing braces, then z and
    // the final brace; unclosed groups give the same text.
    rtf.append(QByteArray(depth, '{'));
    rtf.append("\\'e4");
    if (closed)
        rtf.append(QByteArray(depth, '}'));
    rtf.append("z}");
    // One recursion frame per brace would need a million frames, so the reader must track depth
    // without the call stack.
    const std::optional<QString> text = vellora::text::rtfText(rtf);
    QVERIFY(text);
    QCOMPARE(*text, u"aäz"_s);
}

QTEST_GUILESS_MAIN(TestRtfText)
#include "tst_rtftext.moc"
