/*
 * Checks that StyledParagraphs builds, writes and reads back the same paragraphs and runs that a
 * QTextDocument cursor produces, and that PrinterTextView keeps its text after releaseDocument.
 * Each check compares describe() strings, never formats directly. The StyledParagraphs overload
 * first writes into a scratch document, so both sides go through the same QTextBlock walk.
 * fromDocument returns an empty optional for lists and tables. The view tests confirm that a list
 * document survives release and clone, and that a clone does not share later variable
 * substitution.
 */
#include "print/printertextview.h"
#include "print/printfonts.h"
#include "print/styledparagraphs.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace Qt::StringLiterals;

namespace {

// The runs in these tests differ only in point size, so describe() output shows which of two
// formats a run carries.
QTextCharFormat sized(qreal pointSize)
{
    QTextCharFormat format;
    format.setFont(*fontWithName(u"VodozIrev-Regular"_s, pointSize));
    return format;
}

// "[alignment/end size] run:size run:size", one entry per paragraph.
QStringList describe(const QTextDocument &document)
{
    QStringList paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The block's own char format is the paragraph's end size, the format left after its last
        // run. An empty paragraph therefore still shows a size, as in "[1/11]" with no runs.
        QString paragraph =
            u"[%1/%2]"_s.arg(int(block.blockFormat().alignment())).arg(block.charFormat().fontPointSize());
        // Adjacent text with the same format forms one fragment, so each " text:size" entry marks
        // a format change, not an append call.
        for (auto run = block.begin(); !run.atEnd(); ++run) {
            paragraph +=
                u" %1:%2"_s.arg(run.fragment().text()).arg(run.fragment().charFormat().fontPointSize());
        }
        paragraphs << paragraph;
    }
    return paragraphs;
}

QStringList describe(const StyledParagraphs &text)
{
    // Writing into a fresh document lets a StyledParagraphs be compared with the same walk as the
    // expected document.
    QTextDocument document;
    text.writeTo(document);
    return describe(document);
}

} // namespace

class StyledParagraphsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appendBreaksParagraphsAsACursor_data();
    void appendBreaksParagraphsAsACursor();
    void documentParagraphStylesKept();
    void documentWithListOrTableRefused();
    void viewKeepsEditsWithoutItsDocument();
    void viewKeepsListDocument();
};

void StyledParagraphsTest::appendBreaksParagraphsAsACursor_data()
{
    // Each row splits text and breaks across two differently sized runs, so a break at a run's
    // edge shows which run's format the new paragraph takes.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("one line") << u"Valid"_s << u" entry"_s;
    QTest::newRow("line feed") << u"Valid"_s << u"\nentry"_s;
    QTest::newRow("empty line takes the run's end") << u"Valid\n"_s << u"\nentry"_s;
    QTest::newRow("carriage return and line feed") << u"a\r\nb"_s << u"c\rd"_s;
    QTest::newRow("paragraph separator") << u"a\u2029"_s << u"\u2029b"_s;
    // A row with a null second run checks that appending nothing leaves the document unchanged.
    QTest::newRow("line separator stays in the paragraph") << u"a\u2028b"_s << QString();
    QTest::newRow("breaks only") << u"\n"_s << u"\n\n"_s;
    QTest::newRow("nothing") << QString() << QString();
}

void StyledParagraphsTest::appendBreaksParagraphsAsACursor()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    // The expected side is whatever QTextCursor::insertText makes of the same two runs;
    // StyledParagraphs must match it break for break.
    QTextDocument expected;
    QTextCursor cursor(&expected);
    cursor.insertText(first, sized(8));
    cursor.insertText(second, sized(23));

    StyledParagraphs text;
    text.append(first, sized(8));
    text.append(second, sized(23));

    QCOMPARE(describe(text), describe(expected));
    QCOMPARE(text.isEmpty(), expected.isEmpty());
    // No '\n' may remain in stored text: every line feed must become a paragraph break.
    QCOMPARE(text.contains(u'\n'), false);
    // Round trip: reading the cursor-built document back must give the same description.
    const std::optional<StyledParagraphs> read = StyledParagraphs::fromDocument(expected);
    QVERIFY(read);
    QCOMPARE(describe(*read), describe(expected));
}

void StyledParagraphsTest::documentParagraphStylesKept()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    // The first paragraph gets end size 17 while its run is 23, so describe shows "[4/17]
    // Title:23" and a mix-up of the two sizes would show.
    cursor.setBlockCharFormat(sized(17));
    cursor.insertText(u"Title"_s, sized(23));
    // Inserting two blocks with no text between them leaves an empty left-aligned paragraph
    // (alignment 1) with end size 11, checked at index 1.
    cursor.insertBlock(QTextBlockFormat(), sized(11));
    cursor.insertBlock(QTextBlockFormat(), sized(6));
    cursor.insertText(u"<pageNumber/>"_s, sized(6));

    const std::optional<StyledParagraphs> text = StyledParagraphs::fromDocument(document);
    QVERIFY(text);
    QCOMPARE(describe(*text), describe(document));
    QCOMPARE(describe(*text).at(1), u"[1/11]"_s);
    // Placeholder tags stay as literal text, so '<' must survive reading.
    QVERIFY(text->contains(u'<'));
}

void StyledParagraphsTest::documentWithListOrTableRefused()
{
    QTextDocument listed;
    // Either structure alone is enough for fromDocument to return nothing.
    QTextCursor(&listed).insertList(QTextListFormat::ListDisc);
    QVERIFY(!StyledParagraphs::fromDocument(listed));

    QTextDocument tabled;
    QTextCursor(&tabled).insertTable(2, 2);
    QVERIFY(!StyledParagraphs::fromDocument(tabled));
}

void StyledParagraphsTest::viewKeepsEditsWithoutItsDocument()
{
    PrinterTextView view(QRectF(72, 0, 200, 40));
    view.document()->setPlainText(u"page <pageNumber/> of <pageCount/>\nsecond line"_s);
    // The height is measured while the document is still held; after release it must be reported
    // unchanged.
    const qreal height = view.usedTextHeight();
    view.releaseDocument();
    QCOMPARE(view.usedTextHeight(), height);
    // A second release on an already released view is also exercised.
    view.releaseDocument();

    // The clone is taken before substitution, so its text must keep the tags while the original
    // gets "2" and "3".
    const std::unique_ptr<PrinterContentView> copy = view.clone();
    view.substituteVariables({{u"pageNumber"_s, u"2"_s}, {u"pageCount"_s, u"3"_s}});
    QCOMPARE(view.document()->toPlainText(), u"page 2 of 3\nsecond line"_s);
    QCOMPARE(static_cast<const PrinterTextView &>(*copy).document()->toPlainText(),
             u"page <pageNumber/> of <pageCount/>\nsecond line"_s);
}

void StyledParagraphsTest::viewKeepsListDocument()
{
    PrinterTextView view(QRectF(72, 0, 200, 40));
    QTextCursor cursor(view.document());
    // fromDocument refuses lists, yet the view must still keep the list through release and clone.
    cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText(u"point"_s);
    view.releaseDocument();
    QVERIFY(view.document()->firstBlock().textList());
    QVERIFY(static_cast<const PrinterTextView &>(*view.clone()).document()->firstBlock().textList());
}

QTEST_MAIN(StyledParagraphsTest)
#include "tst_styledparagraphs.moc"
