/*
 * Checks two helpers from the styled-text header. heightForWidth must give a document's laid-out
 * height as a whole number of lines. The three attributedStringByReplacing functions must build a
 * restyled copy of a document. Each test builds its document with the local helpers, and the
 * restyling test reads the copy back fragment by fragment through runsOf. Each _data method feeds
 * rows to the test slot of the same name, so its column names and types must match that slot's
 * QFETCH calls.
 */
#include "values/styledtext.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The tests measure with this same QFont that the layout under test uses, so expected heights and
// advances come from the same font even if the system substitutes the family.
QFont sampleFont(qreal pointSize)
{
    QFont font(u"DejaVu Sans"_s);
    font.setPointSizeF(pointSize);
    return font;
}

std::unique_ptr<QTextDocument> plainDocument(const QString &text, const QFont &font)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    document->setPlainText(text);
    return document;
}

// "Bold " 14 pt bold and underlined, "italic " 10 pt italic, "plain" in the document's font.
std::unique_ptr<QTextDocument> styledDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(sampleFont(12));
    QTextCursor cursor(document.get());
    QTextCharFormat bold;
    bold.setFontPointSize(14);
    bold.setFontWeight(QFont::Bold);
    bold.setFontUnderline(true);
    cursor.insertText(u"Bold "_s, bold);
    QTextCharFormat italic;
    italic.setFontPointSize(10);
    italic.setFontItalic(true);
    cursor.insertText(u"italic "_s, italic);
    cursor.insertText(u"plain"_s, QTextCharFormat());
    return document;
}

struct Run
{
    QString text;
    QTextCharFormat format;
};

// Walks every block and gives its fragments in order, each one a stretch of identical character
// format, so the styled document yields three runs.
std::vector<Run> runsOf(const QTextDocument &document)
{
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            runs.push_back({it.fragment().text(), it.fragment().charFormat()});
        }
    }
    return runs;
}

// Chooses which replacement function restyling calls; Q_DECLARE_METATYPE lets it serve as a QTest
// data column.
enum class Appearance { Label, Dark, Light };

} // namespace

Q_DECLARE_METATYPE(Appearance)

class TestStyledText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heightOfLines_data();
    void heightOfLines();
    void documentMarginIsIgnored();
    void restyling_data();
    void restyling();
};

namespace {

// Qt's text layout puts every line on a whole pixel: a line of the font takes its height
// rounded up.
qreal lineHeightOf(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

} // namespace

void TestStyledText::heightOfLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("lines");
    const QFontMetricsF metrics(sampleFont(13));
    // Half a letter of room: enough for the text cursor that the layout keeps free, too little for
    // one more letter.
    const qreal room = metrics.horizontalAdvance(u'a') / 2;
    // A width of 500 is far wider than either word, so only the explicit newline can split lines.
    QTest::newRow("one line") << u"Archive"_s << qreal(500) << 1;
    QTest::newRow("two lines") << u"Archive\nVerified"_s << qreal(500) << 2;
    // The width holds "aaaa bbbb" plus the spare room, so only "cccc" moves to a second line.
    QTest::newRow("wrapped into two lines")
        << u"aaaa bbbb cccc"_s << metrics.horizontalAdvance(u"aaaa bbbb"_s) + room << 2;
    // The width holds just "aaaa", so each word takes its own line, giving three.
    QTest::newRow("wrapped into three lines")
        << u"aaaa bbbb cccc"_s << metrics.horizontalAdvance(u"aaaa"_s) + room << 3;
}

void TestStyledText::heightOfLines()
{
    QFETCH(QString, text);
    QFETCH(qreal, width);
    QFETCH(int, lines);
    const QFont font = sampleFont(13);
    const auto document = plainDocument(text, font);
    // The comparison is exact. If the font's height were 15.2, each line would count as 16, and
    // two lines must give 32, not 30.4.
    QCOMPARE(heightForWidth(*document, width), lines * lineHeightOf(font));
}

void TestStyledText::documentMarginIsIgnored()
{
    const QFont font = sampleFont(13);
    const auto document = plainDocument(u"Archive\nVerified"_s, font);
    // A margin of 25 on both top and bottom would add 50 to the document's own height, but
    // heightForWidth must still count only the lines.
    document->setDocumentMargin(25);
    QCOMPARE(heightForWidth(*document, 500), 2 * lineHeightOf(font));
    // The text itself keeps its margin.
    QCOMPARE(document->documentMargin(), 25.0);
}

void TestStyledText::restyling_data()
{
    QTest::addColumn<Appearance>("appearance");
    QTest::addColumn<QColor>("colour");
    // The label row takes the application palette's window text colour at run time instead of a
    // fixed colour.
    QTest::newRow("label colour") << Appearance::Label
                                  << QGuiApplication::palette().color(QPalette::WindowText);
    QTest::newRow("dark appearance") << Appearance::Dark << QColor(Qt::white);
    QTest::newRow("light appearance") << Appearance::Light << QColor(Qt::black);
}

void TestStyledText::restyling()
{
    QFETCH(Appearance, appearance);
    QFETCH(QColor, colour);
    const auto original = styledDocument();
    // Kept so the test can show that restyling leaves its input document unchanged.
    const QString originalHtml = original->toHtml();
    // The target is 30 pt and bold, yet the expectations below keep each run's own size and
    // weight, so only the target's family must reach the copy.
    QFont target(u"Liberation Serif"_s);
    target.setPointSize(30);
    target.setBold(true);

    std::unique_ptr<QTextDocument> restyled;
    switch (appearance) {
    case Appearance::Label:
        restyled = attributedStringByReplacingFont(*original, target);
        break;
    case Appearance::Dark:
        restyled = attributedStringByReplacingDarkFont(*original, target);
        break;
    case Appearance::Light:
        restyled = attributedStringByReplacingLightFont(*original, target);
        break;
    }
    QVERIFY(restyled);
    QCOMPARE(restyled->toPlainText(), original->toPlainText());
    QCOMPARE(original->toHtml(), originalHtml);

    const std::vector<Run> runs = runsOf(*restyled);
    // The restyled copy must keep the three differently formatted fragments apart.
    QCOMPARE(runs.size(), 3u);
    struct Expected
    {
        QString text;
        qreal pointSize;
        bool bold;
        bool italic;
        bool underline;
    };
    // The plain run has no size of its own in the original, so the copy must report 12, the styled
    // document's default size, and not the target's 30.
    const Expected expected[] = {
        {u"Bold "_s, 14, true, false, true},
        {u"italic "_s, 10, false, true, false},
        {u"plain"_s, 12, false, false, false},
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const QTextCharFormat &format = runs[i].format;
        QCOMPARE(runs[i].text, expected[i].text);
        QCOMPARE(format.fontFamilies().toStringList(), QStringList{u"Liberation Serif"_s});
        QCOMPARE(format.fontPointSize(), expected[i].pointSize);
        QCOMPARE(format.fontWeight() == QFont::Bold, expected[i].bold);
        QCOMPARE(format.fontItalic(), expected[i].italic);
        QCOMPARE(format.fontUnderline(), expected[i].underline);
        const QColor foreground = format.foreground().color();
        // Only the RGB part must equal the appearance colour. Alpha is checked on its own: every
        // run must be about 0.725 opaque, within 0.001.
        QCOMPARE(foreground.rgb(), colour.rgb());
        QVERIFY(qAbs(foreground.alphaF() - 0.725) < 0.001);
    }
}

QTEST_MAIN(TestStyledText)
#include "tst_styledtext.moc"
