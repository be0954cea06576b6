/*
 * Checks that htmlText turns HTML bytes into the text a browser would show, and that
 * webArchiveText pulls that text from the main resource of a web archive. The tests build their
 * input from fixture files or build binary property lists by hand with the plist writer. Each
 * `_data` slot supplies rows that its paired slot fetches and compares. The web archive tests
 * check two outcomes: the text of an archive that reads, and nullopt for bytes that are no usable
 * archive.
 */
#include "platform/plist/plistio.h"
#include "platform/text/htmltext.h"
#include "platform/text/webarchivetext.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using vellora::plist::Dictionary;
using vellora::plist::Value;

namespace {

const QString SampleText = u"Rechnung Nr. 17: Grüße aus München, Preis 42 €\tnetto\n"
                           u"Second paragraph: Äpfel, Öl, Übermaß and “quotes”."_s;

// Reads from the directory that the VELLORA_TEXT_FIXTURES macro names. qFatal stops the whole run,
// so no test ever compares against empty bytes from a missing file.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(VELLORA_TEXT_FIXTURES) + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// HTML turns the tab of the sample into a space, as browsers show it.
QString sampleAsShown()
{
    // Only the tab changes. The line break stays because the fixture's two paragraphs come out as
    // a single newline, with none after the last.
    return QString(SampleText).replace(u'\t', u' ');
}

// An empty encoding leaves the WebResourceTextEncodingName key out entirely, which the "page
// without encoding name" row needs. The URL is fixed and no test checks it.
Value resource(const QByteArray &data, const QString &type, const QString &encoding)
{
    Dictionary resource;
    resource.insert(u"WebResourceData"_s, Value::fromData(data));
    resource.insert(u"WebResourceMIMEType"_s, Value::fromString(type));
    if (!encoding.isEmpty())
        resource.insert(u"WebResourceTextEncodingName"_s, Value::fromString(encoding));
    resource.insert(u"WebResourceURL"_s, Value::fromString(u"file:///tmp/page.html"_s));
    return Value::fromDictionary(resource);
}

// Puts a PNG subresource beside the main resource, so text must come from WebMainResource alone.
// mainResource can be any value, which lets refusal rows pass non-dictionaries.
QByteArray webArchive(const Value &mainResource)
{
    Dictionary archive;
    archive.insert(u"WebMainResource"_s, mainResource);
    archive.insert(u"WebSubresources"_s,
                   Value::fromArray({resource(QByteArray("\x89PNG\r\n", 6), u"image/png"_s, {})}));
    return vellora::plist::writeBinary(Value::fromDictionary(archive));
}

} // namespace

class TestHtmlText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsLibreOfficePage();
    void decodesPages_data();
    void decodesPages();
    void showsWhatABrowserShows_data();
    void showsWhatABrowserShows();
    void readsWebArchives_data();
    void readsWebArchives();
    void refusesOtherWebArchives_data();
    void refusesOtherWebArchives();
};

void TestHtmlText::readsLibreOfficePage()
{
    QCOMPARE(vellora::text::htmlText(fixture(u"sample.html"_s)), sampleAsShown());
}

void TestHtmlText::decodesPages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("expected");

    const QString text = u"Grüße € „x“"_s;
    // The same characters as `text`, in single-byte windows-1252, so every row that decodes them
    // right must produce `text`.
    const QByteArray cp1252 = "Gr\xFC\xDF"
                              "e \x80 \x84x\x93";
    const QString utf16Page = u"<p>"_s + text;
    QTest::newRow("UTF-8 without declaration")
        << QByteArray("<p>" + text.toUtf8() + "</p>") << QByteArray() << text;
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF<p>" + text.toUtf8()) << QByteArray() << text;
    // A byte order mark FF FE, then the code units of "<p>" + text at two bytes each. No closing
    // tag follows, so the row also needs an unclosed paragraph to end cleanly.
    QTest::newRow("UTF-16LE with mark")
        << QByteArray(QByteArray("\xFF\xFE", 2) +
                      QByteArray(reinterpret_cast<const char *>(utf16Page.utf16()), utf16Page.size() * 2))
        << QByteArray() << text;
    QTest::newRow("meta charset") << QByteArray("<html><head><meta charset=\"windows-1252\"></head><body>" +
                                                cp1252)
                                  << QByteArray() << text;
    // The label says ISO-8859-1, yet bytes 0x80, 0x84 and 0x93 must come out as €, „ and “. So the
    // label has to be read as windows-1252, as the HTML encoding standard maps it.
    QTest::newRow("meta http-equiv")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"><p>" +
                      cp1252)
        << QByteArray() << text;
    // The second argument of htmlText overrides the page's own declaration. Here the meta tag
    // claims UTF-8 but the bytes are windows-1252.
    QTest::newRow("given charset wins over meta")
        << QByteArray("<meta charset=\"utf-8\"><p>" + cp1252) << "windows-1252"_ba << text;
    // An unknown label counts as no declaration, so the UTF-8 bytes are still found by detection.
    QTest::newRow("unknown meta charset falls back to detection")
        << QByteArray("<meta charset=\"no-such-set\"><p>" + text.toUtf8()) << QByteArray() << text;
    // There is no declaration and the bytes are not valid UTF-8, so detection has to choose a
    // single-byte Latin encoding.
    QTest::newRow("Latin-1 detected") << "<p>Die Stra\xDF"
                                         "e in M\xFCnchen ist sch\xF6n und gr\xFCn.</p>"_ba
                                      << QByteArray() << u"Die Straße in München ist schön und grün."_s;
    // With UTF-8 declared, the lone 0xFF becomes one U+FFFD between a and b; it is neither dropped
    // nor a reason to switch encoding.
    QTest::newRow("undecodable bytes replaced") << "<meta charset=\"utf-8\"><p>a\xFF"
                                                   "b</p>"_ba
                                                << QByteArray() << u"a\uFFFDb"_s;
}

void TestHtmlText::decodesPages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);
    QFETCH(QString, expected);
    QCOMPARE(vellora::text::htmlText(bytes, charset), expected);
}

void TestHtmlText::showsWhatABrowserShows_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("head, scripts and styles hidden")
        << "<html><head><title>T</title><style>p{color:red}</style><script>var x = 1;</script></head>"
           "<body><p>shown</p></body></html>"_ba
        << u"shown"_s;
    QTest::newRow("entities") << "<p>&auml;&szlig;&euro;&amp;&lt;&#x263A;</p>"_ba << u"äß€&<☺"_s;
    QTest::newRow("images leave nothing") << "<p>a<img src=\"x.png\">b</p>"_ba << u"ab"_s;
    // Block ends and br each add one newline, with none before the first block or after the last.
    QTest::newRow("paragraphs and breaks") << "<p>one</p><p>two<br>three</p>"_ba << u"one\ntwo\nthree"_s;
    QTest::newRow("not even HTML") << "plain words"_ba << u"plain words"_s;
    QTest::newRow("broken markup") << "<p><b>unclosed <i>tags"_ba << u"unclosed tags"_s;
    // Runs of spaces and newlines inside and between blocks shrink away, so " one " and " two "
    // lose their edges.
    QTest::newRow("whitespace collapsed between blocks")
        << "<p>\n  one  \n</p>\n\n<p> two </p>"_ba << u"one\ntwo"_s;
    // code, tt and kbd collapse whitespace like plain text; only pre keeps its two leading spaces
    // and its line break.
    QTest::newRow("monospace elements, preformatted text kept")
        << "<p>x <code>a  b</code> <tt>t</tt> <kbd>k</kbd></p><pre>  two\n  lines</pre>"_ba
        << u"x a b t k\n  two\n  lines"_s;
    // Cells, whether td or th, are separated by tabs and rows by newlines.
    QTest::newRow("table cells and rows")
        << "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th><td>d</td></tr></table>"_ba << u"a\tb\nc\td"_s;
    QTest::newRow("list items") << "<ul><li>one<li>two</ul>after"_ba << u"one\ntwo\nafter"_s;
    QTest::newRow("upper-case tags") << "<P>one<BR>two</P><SCRIPT>x</SCRIPT>"_ba << u"one\ntwo"_s;
    QTest::newRow("head without end tag") << "<html><head><title>T</title><body>text"_ba << u"text"_s;
    QTest::newRow("comments, doctype and processing instructions")
        << "<!DOCTYPE html><?xml version='1.0'?><!-- hidden <p>x</p> -->shown"_ba << u"shown"_s;
    // An unclosed comment hides everything to the end of input, so b never shows.
    QTest::newRow("comment never closed") << "a<!-- never closed <p>b</p>"_ba << u"a"_s;
    // Script content is skipped up to the real end tag, even with a space before its '>'. The
    // '</p><b>' inside the string is ignored.
    QTest::newRow("script holding markup")
        << "<script>if (a < b) w('</p><b>');</script >after"_ba << u"after"_s;
    QTest::newRow("script never closed") << "a<script>b"_ba << u"a"_s;
    QTest::newRow("'>' inside attribute values") << "<a title=\"a > b\" href='x>y'>link</a>"_ba << u"link"_s;
    // The apostrophe inside an unquoted value opens no quote, so the tag ends at its first '>'.
    QTest::newRow("apostrophe in an unquoted value") << "<img alt=it's>text's"_ba << u"text's"_s;
    // A '<' not followed by a tag name stays literal, and so does a lone '>'.
    QTest::newRow("lone angle brackets") << "a < b > c <3"_ba << u"a < b > c <3"_s;
    // &nbsp; is expected as a plain space. Decimal and hexadecimal references work with either x
    // or X.
    QTest::newRow("references") << "&amp;&lt;&gt;&quot;&apos;&nbsp;x&#65;&#x42;&#X43;&Auml;&auml;"_ba
                                << u"&<>\"' xABCÄä"_s;
    // &copy and &amp decode without their semicolon, but "&T" is no known name and stays as
    // written.
    QTest::newRow("references without semicolon")
        << "AT&T &copy 2024 &amp more"_ba << u"AT&T © 2024 & more"_s;
    QTest::newRow("unknown and empty references") << "&unknown; &#; &#x; &"_ba << u"&unknown; &#; &#x; &"_s;
    // Zero, a surrogate, 1114112 (one past U+10FFFF) and a number beyond 32 bits each give U+FFFD.
    QTest::newRow("invalid code points")
        << "&#0;&#xD800;&#1114112;&#99999999999;"_ba << u"\uFFFD\uFFFD\uFFFD\uFFFD"_s;
    // 200,000 elements are open at once, yet the result must be just "x".
    QTest::newRow("100,000 nested elements") << QByteArray(QByteArray("<div><span>").repeated(100000) + "x" +
                                                           QByteArray("</span></div>").repeated(100000))
                                             << u"x"_s;
}

void TestHtmlText::showsWhatABrowserShows()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, expected);
    QCOMPARE(vellora::text::htmlText(html), expected);
}

void TestHtmlText::readsWebArchives_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("expected");

    const QByteArray page = fixture(u"sample.html"_s);
    QTest::newRow("UTF-8 page") << webArchive(resource(page, u"text/html"_s, u"UTF-8"_s)) << sampleAsShown();
    // There is no meta tag, so only the archive's encoding name can decode 0xFC, 0xDF and 0x80 as
    // ü, ß and €.
    QTest::newRow("windows-1252 page without declaration")
        << webArchive(resource("<p>Gr\xFC\xDF"
                               "e \x80</p>"_ba,
                               u"text/html"_s, u"windows-1252"_s))
        << u"Grüße €"_s;
    QTest::newRow("page without encoding name")
        << webArchive(resource(page, u"text/html"_s, {})) << sampleAsShown();
    // A text/plain resource comes back byte for byte: its tags, tab and final newline are
    // untouched.
    QTest::newRow("plain-text page kept as it is")
        << webArchive(resource("a <b>\tc\n"_ba, u"text/plain"_s, u"utf-8"_s)) << u"a <b>\tc\n"_s;
}

void TestHtmlText::readsWebArchives()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, expected);
    // A nullopt result fails this comparison, so a valid archive must yield a value.
    QCOMPARE(vellora::text::webArchiveText(archive), std::optional<QString>(expected));
}

void TestHtmlText::refusesOtherWebArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("HTML itself") << fixture(u"sample.html"_s);
    // Valid property lists whose root is a string instead of a dictionary.
    QTest::newRow("property list that is no dictionary")
        << vellora::plist::writeBinary(Value::fromString(u"WebMainResource"_s));
    QTest::newRow("no main resource") << vellora::plist::writeBinary(Value::fromDictionary(Dictionary()));
    // WebMainResource is present but holds raw data instead of a resource dictionary.
    QTest::newRow("main resource no dictionary") << webArchive(Value::fromData("<p>x</p>"_ba));
    Dictionary withoutData;
    withoutData.insert(u"WebResourceMIMEType"_s, Value::fromString(u"text/html"_s));
    QTest::newRow("no page data") << webArchive(Value::fromDictionary(withoutData));
    Dictionary textData;
    textData.insert(u"WebResourceData"_s, Value::fromString(u"<p>x</p>"_s));
    // WebResourceData holds a string, not data, so it is refused even though it contains markup.
    QTest::newRow("page data not data") << webArchive(Value::fromDictionary(textData));
    // Dropping the last three bytes cuts into the binary property list's trailer at the end of the
    // file.
    QTest::newRow("cut archive") << webArchive(resource("<p>x</p>"_ba, u"text/html"_s, {})).chopped(3);
}

void TestHtmlText::refusesOtherWebArchives()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(vellora::text::webArchiveText(bytes), std::nullopt);
}

QTEST_GUILESS_MAIN(TestHtmlText)
#include "tst_htmltext.moc"
