/*
 * Tests placeholder substitution in printed text. PrinterTextView::substituteVariables replaces
 * <name/> tags, ignoring case, with string values from a QVariantMap. replaceText inserts plain or
 * styled values in the placeholder run's own character and paragraph format. PrintText keeps text
 * appended as literal out of substitution, while the template parts around it are still filled in.
 * Results are checked as plain text or, for formats, through describeRuns, one entry per text run.
 * Self-referring values end in an "Error: Recursion" text, and one long paragraph with thousands
 * of occurrences checks the length and count of the result.
 */
#include "print/placeholdersubstitution.h"
#include "print/printertextview.h"
#include "print/printfonts.h"
#include "print/printtext.h"

#include "printtestsupport.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;

namespace {

// The frame starts at x 72 and is 554 wide and 40 high; substitution must leave it unchanged.
const QRectF viewFrame(72, 0, 554, 40);

QFont serifFont(qreal pointSize)
{
    QFont font(u"DejaVu Serif"_s);
    font.setPointSizeF(pointSize);
    return font;
}

// A styled value, as placeholders take it.
QTextDocumentFragment styledFragment(const QString &text, const QFont &font, const QColor &color)
{
    QTextDocument document;
    // The fragment is taken from a whole document so that it carries the styled text's character
    // formats.
    styledText(text, font, color).writeTo(document);
    return QTextDocumentFragment(&document);
}

// "text|family|size|traits|colour|paragraph alignment", one entry per run of the document.
QStringList describeRuns(const QTextDocument &document)
{
    QStringList runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto run = block.begin(); !run.atEnd(); ++run) {
            const QTextCharFormat format = run.fragment().charFormat();
            // resolve fills properties the run leaves unset from the document's default font, so
            // the family and size reported are the ones that take effect.
            const QFont font = format.font().resolve(document.defaultFont());
            QStringList traits;
            if (font.weight() >= QFont::Bold)
                traits << u"bold"_s;
            if (font.italic())
                traits << u"italic"_s;
            if (format.fontUnderline())
                traits << u"underline"_s;
            // fontKerning() also reads false when the property is unset, so hasProperty separates
            // an explicit "off" from no setting.
            if (format.hasProperty(QTextFormat::FontKerning) && !format.fontKerning())
                traits << u"no kerning"_s;
            // Only the horizontal bits count, and anything other than centred is reported as left,
            // right alignment included.
            const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            // The size goes through arg(double), so 10.0 is written as 10, as the expected strings
            // use it.
            runs << u"%1|%2|%3|%4|%5|%6"_s.arg(run.fragment().text(), font.family())
                        .arg(font.pointSizeF())
                        .arg(traits.join(u' '), format.foreground().color().name(),
                             alignment == Qt::AlignHCenter ? u"centre"_s : u"left"_s);
        }
    }
    return runs;
}

} // namespace

class PlaceholdersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void substitution_data();
    void substitution();
    void insertedTextStyle_data();
    void insertedTextStyle();
    void literalTextIsLeftAlone_data();
    void literalTextIsLeftAlone();
    void selfOverlappingPlaceholderEnds();
    void manyOccurrencesInALongLine();
};

void PlaceholdersTest::initTestCase()
{
    // Registers the print fonts once, before any view lays out text in the families the expected
    // runs name.
    QVERIFY(registerPrintFonts());
}

void PlaceholdersTest::substitution_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("variables");
    QTest::addColumn<QString>("expected");

    const QVariantMap page2of5{{u"pageNumber"_s, u"2"_s}, {u"pageCount"_s, u"5"_s}};
    QTest::newRow("footer line") << u"<pageNumber/>/<pageCount/> | 03.05.24 | Complete log"_s << page2of5
                                 << u"2/5 | 03.05.24 | Complete log"_s;
    // Names match in any case, in the text as well as against the map's keys.
    QTest::newRow("upper-case placeholder") << u"<PAGENUMBER/>"_s << page2of5 << u"2"_s;
    QTest::newRow("capital P") << u"<PageNumber/>"_s << page2of5 << u"2"_s;
    QTest::newRow("every occurrence")
        << u"<pageNumber/> and <pageNumber/>, <pagenumber/>"_s << page2of5 << u"2 and 2, 2"_s;
    QTest::newRow("unknown placeholder kept") << u"<title/> <pageNumber/>"_s << page2of5 << u"<title/> 2"_s;
    // Only the exact <name/> form counts: a blank before the slash, a closing tag or a missing '<'
    // leaves the text alone.
    QTest::newRow("space before the slash is no placeholder")
        << u"<pageNumber /> <pageNumber/>"_s << page2of5 << u"<pageNumber /> 2"_s;
    QTest::newRow("closing tag is no placeholder") << u"</pageNumber>"_s << page2of5 << u"</pageNumber>"_s;
    QTest::newRow("text without angle bracket") << u"pageNumber/>"_s << page2of5 << u"pageNumber/>"_s;
    // Only QString values are substituted; an int or a QByteArray leaves the placeholder in place.
    QTest::newRow("number value ignored")
        << u"<pageNumber/>"_s << QVariantMap{{u"pageNumber"_s, 2}} << u"<pageNumber/>"_s;
    QTest::newRow("byte value ignored")
        << u"<pageNumber/>"_s << QVariantMap{{u"pageNumber"_s, QByteArray("2")}} << u"<pageNumber/>"_s;
    // An empty string removes the placeholder entirely.
    QTest::newRow("empty value removes the placeholder")
        << u"a<pageNumber/>b"_s << QVariantMap{{u"pageNumber"_s, QString()}} << u"ab"_s;
    QTest::newRow("value over two lines")
        << u"a<note/>b"_s << QVariantMap{{u"note"_s, u"1\n2"_s}} << u"a1\n2b"_s;
    // Removing the inner placeholder joins "<page" and "Number/>" into a new occurrence, which is
    // replaced as well, leaving only "!".
    QTest::newRow("occurrence formed around an inserted value")
        << u"<page<pageNumber/>Number/>!"_s << QVariantMap{{u"pageNumber"_s, QString()}} << u"!"_s;
    // A value holding its own placeholder, in any case, turns the first occurrence into the error
    // text, and the later occurrence is left untouched.
    QTest::newRow("self-reference: first occurrence only")
        << u"<pageNumber/> then <pageNumber/>"_s << QVariantMap{{u"pageNumber"_s, u"[<PAGENUMBER/>]"_s}}
        << u"Error: Recursion then <pageNumber/>"_s;
    // The self-reference does not stop the other entry: pageCount is still replaced.
    QTest::newRow("self-reference leaves other entries working")
        << u"<pageNumber/>/<pageCount/>"_s
        << QVariantMap{{u"pageCount"_s, u"5"_s}, {u"pageNumber"_s, u"<pageNumber/>"_s}}
        << u"Error: Recursion/5"_s;
    // Entries are processed in key order here: a value may fill in a later entry's placeholder,
    // not an earlier one's.
    QTest::newRow("value holding a later entry's placeholder")
        << u"<a/>"_s << QVariantMap{{u"a"_s, u"<b/>"_s}, {u"b"_s, u"B"_s}} << u"B"_s;
    QTest::newRow("value holding an earlier entry's placeholder")
        << u"<b/>"_s << QVariantMap{{u"a"_s, u"A"_s}, {u"b"_s, u"<a/>"_s}} << u"<a/>"_s;
    // Right-to-left letters, combining marks, a character above U+FFFF and a NUL next to a
    // placeholder all stay as they were around the replaced value.
    QTest::newRow("right-to-left and combining marks") << u"\u05E2\u05DE\u05D5\u05D3 <pageNumber/> e\u0301"_s
                                                       << page2of5 << u"\u05E2\u05DE\u05D5\u05D3 2 e\u0301"_s;
    QTest::newRow("emoji and NUL around a placeholder")
        << u"\U0001F4C4<pageNumber/>\0x"_s << page2of5 << u"\U0001F4C42\0x"_s;
}

void PlaceholdersTest::substitution()
{
    QFETCH(QString, text);
    QFETCH(QVariantMap, variables);
    QFETCH(QString, expected);

    PrinterTextView view(viewFrame);
    view.document()->setPlainText(text);
    view.substituteVariables(variables);
    QCOMPARE(view.document()->toPlainText(), expected);
    QCOMPARE(view.frame(), viewFrame);
}

void PlaceholdersTest::insertedTextStyle_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("runs");

    // The runs before and after the placeholder must keep the surrounding 10-point serif black
    // format and the centred paragraph.
    const QString before = u"Page |DejaVu Serif|10||#000000|centre"_s;
    const QString after = u" end|DejaVu Serif|10||#000000|centre"_s;

    // A plain string takes the placeholder run's format unchanged: family, size, grey and kerning
    // off.
    QTest::newRow("plain value") << QVariant(u"12"_s)
                                 << QStringList{before, u"12|Liberation Sans|6|no kerning|#808080|centre"_s,
                                                after};

    QFont boldSerif = serifFont(20);
    boldSerif.setBold(true);
    // The value's red colour and 20-point serif font are dropped, and only its bold weight is
    // kept.
    QTest::newRow("styled bold run: family, size and colour of the placeholder")
        << QVariant::fromValue(styledFragment(u"12"_s, boldSerif, Qt::red))
        << QStringList{before, u"12|Liberation Sans|6|bold no kerning|#808080|centre"_s, after};

    QTextDocument twoRuns;
    QTextCursor cursor(&twoRuns);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(u"A"_s, bold);
    QTextCharFormat italicUnderlined;
    italicUnderlined.setFontItalic(true);
    italicUnderlined.setFontUnderline(true);
    cursor.insertText(u"B"_s, italicUnderlined);
    // Each inserted run keeps its own traits: A stays bold, and B stays italic and underlined,
    // while both take the placeholder's family, size, colour and kerning off.
    QTest::newRow("styled runs keep their own traits")
        << QVariant::fromValue(QTextDocumentFragment(&twoRuns))
        << QStringList{before, u"A|Liberation Sans|6|bold no kerning|#808080|centre"_s,
                       u"B|Liberation Sans|6|italic underline no kerning|#808080|centre"_s, after};

    QTextDocument twoParagraphs;
    QTextCursor paragraphCursor(&twoParagraphs);
    QTextBlockFormat rightAligned;
    rightAligned.setAlignment(Qt::AlignRight);
    paragraphCursor.setBlockFormat(rightAligned);
    paragraphCursor.insertText(u"1"_s);
    paragraphCursor.insertBlock(rightAligned);
    paragraphCursor.insertText(u"2"_s);
    // The inserted paragraphs lose their right alignment, and both take the centring of the
    // placeholder's paragraph.
    QTest::newRow("styled paragraphs take the placeholder's paragraph style")
        << QVariant::fromValue(QTextDocumentFragment(&twoParagraphs))
        << QStringList{before, u"1|Liberation Sans|6|no kerning|#808080|centre"_s,
                       u"2|Liberation Sans|6|no kerning|#808080|centre"_s, after};

    // A styled value that holds the placeholder becomes the plain error text in the placeholder's
    // format, without its bold.
    QTest::newRow("styled self-reference")
        << QVariant::fromValue(styledFragment(u"see <pageNumber/>"_s, boldSerif, Qt::red))
        << QStringList{before, u"Error: Recursion|Liberation Sans|6|no kerning|#808080|centre"_s, after};
}

void PlaceholdersTest::insertedTextStyle()
{
    QFETCH(QVariant, value);
    QFETCH(QStringList, runs);

    PrinterTextView view(viewFrame);
    QTextCursor cursor(view.document());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    QTextCharFormat surrounding;
    surrounding.setFont(serifFont(10));
    surrounding.setForeground(Qt::black);
    QTextCharFormat placeholder;
    placeholder.setFont(*fontWithName(u"VodozIrev-Regular"_s, 6));
    placeholder.setForeground(QColor(0x80, 0x80, 0x80));
    // Kerning is switched off explicitly so that describeRuns reports it and its survival on the
    // inserted runs can be checked.
    placeholder.setFontKerning(false);
    cursor.insertText(u"Page "_s, surrounding);
    cursor.insertText(u"<pageNumber/>"_s, placeholder);
    cursor.insertText(u" end"_s, surrounding);

    // The QVariant holds either a QString or a QTextDocumentFragment, and the two take different
    // paths.
    view.replaceText(u"<pageNumber/>"_s, value);
    QCOMPARE(describeRuns(*view.document()), runs);
}

void PlaceholdersTest::literalTextIsLeftAlone_data()
{
    QTest::addColumn<QString>("before"); // template text
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("after"); // template text
    QTest::addColumn<QString>("expected");

    QTest::newRow("footer with a title that looks like a variable")
        << u"<pageNumber/>/<pageCount/> | "_s << u"<PageCount/> Belege"_s << QString()
        << u"2/5 | <PageCount/> Belege"_s;
    QTest::newRow("literal between placeholders")
        << u"<pageNumber/> "_s << u"<pageNumber/>"_s << u" <pageCount/>"_s << u"2 <pageNumber/> 5"_s;
    // "<page" from the template and "Number/>" from the literal spell a placeholder together, but
    // it is not replaced because part of it is literal.
    QTest::newRow("placeholder reaching into literal text")
        << u"<page"_s << u"Number/>"_s << QString() << u"<pageNumber/>"_s;
    // Replacing the template's placeholder must not touch the literal next to it.
    QTest::newRow("placeholder formed by a value next to literal text")
        << u"<pageCount/>"_s << u"Number/>"_s << QString() << u"5Number/>"_s;
}

// Text marked literal (taken from the archive) prints as it stands; the template around it is
// still filled in.
void PlaceholdersTest::literalTextIsLeftAlone()
{
    QFETCH(QString, before);
    QFETCH(QString, literal);
    QFETCH(QString, after);
    QFETCH(QString, expected);

    const QFont font = *fontWithName(u"VodozIrev-Regular"_s, 6);
    PrintText text;
    text.appendTemplate(before, font, Qt::gray)
        .append(literal, font, Qt::gray)
        .appendTemplate(after, font, Qt::gray);
    // textView lays the mixed text into one document; substitution then runs over all of it and
    // must skip the literal span.
    const std::unique_ptr<PrinterTextView> view = text.textView(viewFrame);
    view->substituteVariables({{u"pageNumber"_s, u"2"_s}, {u"pageCount"_s, u"5"_s}});
    QCOMPARE(view->document()->toPlainText(), expected);
}

void PlaceholdersTest::selfOverlappingPlaceholderEnds()
{
    // The name "/>b<" makes a placeholder whose end is also its beginning; with this value every
    // replacement forms a new occurrence, for ever, unless the replacements are bounded.
    PrinterTextView view(viewFrame);
    view.document()->setPlainText(u"</></>b</>"_s);
    view.substituteVariables({{u"/>b<"_s, u"b</></>b"_s}});
    // The call must return at all, and the error text in the result shows the replacements were
    // cut off.
    QVERIFY(view.document()->toPlainText().contains(u"Error: Recursion"_s));
}

void PlaceholdersTest::manyOccurrencesInALongLine()
{
    // 7,000 placeholders in one 100,000-character paragraph.
    const QString unit = u"<pageNumber/>"_s;
    // 7,000 units of 13 characters make 91,000, and the x's pad the paragraph to exactly 100,000.
    QString text = unit.repeated(7000);
    text += u"x"_s.repeated(100000 - text.size());
    PrinterTextView view(viewFrame);
    view.document()->setPlainText(text);
    view.substituteVariables({{u"pageNumber"_s, u"7"_s}});
    const QString result = view.document()->toPlainText();
    // Each 13-character placeholder becomes one character: 100,000 - 7,000 x 12 = 16,000.
    QCOMPARE(result.size(), 100000 - 7000 * (unit.size() - 1));
    // The padding holds no 7, so every 7 is one replacement.
    QCOMPARE(result.count(u'7'), 7000);
}

QTEST_MAIN(PlaceholdersTest)
#include "tst_placeholders.moc"
