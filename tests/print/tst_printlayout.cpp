/*
 * Checks how PrinterDocument lays items out onto pages. It covers where each item's view lands,
 * when an item moves to a new page, how page size follows the paper flag, and how text and rule
 * items size their boxes. It also covers how header and footer templates are copied onto every
 * page with page numbers and caller variables filled in. Each test builds items with the
 * printtestsupport helpers, hands them to a PrinterDocument with a paper flag and margins, then
 * calls layout, or substituteVariables, which lays out by itself. Afterwards it reads the pages'
 * subviews; a second layout call changes nothing.
 */
#include "print/printerdocument.h"
#include "print/printerpage.h"
#include "print/printertextview.h"
#include "print/printfonts.h"

#include "printtestsupport.h"

#include <QPainter>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// One test item: the height blockItem should give it, the space above it, and whether it must
// start a new page.
struct Block
{
    qreal height;
    qreal topMargin = 0;
    bool pageBreakBefore = false;
};

// Builds a plain-text view to serve as a header or footer template; the document copies it per
// page rather than placing this object.
std::unique_ptr<PrinterTextView> footerTemplate(const QRectF &frame, const QString &text)
{
    auto footer = std::make_unique<PrinterTextView>(frame);
    footer->document()->setPlainText(text);
    return footer;
}

// Reads back a view's text; only valid for PrinterTextViews, which all header, footer and text
// views in these tests are.
QString plainText(const PrinterContentView &view)
{
    return static_cast<const PrinterTextView &>(view).document()->toPlainText();
}

} // namespace

// Lets QList<Block> be used as a data column read with QFETCH.
Q_DECLARE_METATYPE(Block)

class PrintLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagination_data();
    void pagination();
    void pageSize_data();
    void pageSize();
    void textBoxHeight_data();
    void textBoxHeight();
    void textHeightFollowsLines();
    void keptLayoutPaintsLikeAFreshOne();
    void horizontalRule();
    void headerAndFooterOnEveryPage_data();
    void headerAndFooterOnEveryPage();
    void pageNumbersInItemTexts();
    void documentVariablesReachEveryPage();
    void layoutRunsOnce();
};

void PrintLayoutTest::initTestCase()
{
    QVERIFY(registerPrintFonts());
}

void PrintLayoutTest::pagination_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<qreal>("topMargin");
    QTest::addColumn<qreal>("bottomMargin");
    QTest::addColumn<QList<Block>>("blocks");
    // "page:y:height" of every item, in item order
    QTest::addColumn<QStringList>("placements");
    QTest::addColumn<int>("pageCount");

    // A4 with margins 72 and 60: items may reach down to y = 782.
    QTest::newRow("item ending exactly at the bottom limit fits")
        << 0 << 72.0 << 60.0 << QList<Block>{{100}, {610}} << QStringList{u"1:72:100"_s, u"1:172:610"_s} << 1;
    // 72 + 100 + 610.5 ends at 782.5, past the limit of 782, so the item starts page 2 at the top
    // margin.
    QTest::newRow("item half a point beyond the bottom limit moves")
        << 0 << 72.0 << 60.0 << QList<Block>{{100}, {610.5}} << QStringList{u"1:72:100"_s, u"2:72:610.5"_s}
        << 2;
    // The first item leaves the cursor at 100.6; adding the top margin 3 gives 103.6, placed at y
    // 103; the cursor goes on from 113.6, plus 0.5 gives 114.1, placed at 114.
    QTest::newRow("view y rounded down, cursor kept exact")
        << 0 << 72.0 << 60.0 << QList<Block>{{28.6}, {10, 3}, {10, 0.5}}
        << QStringList{u"1:72:28.6"_s, u"1:103:10"_s, u"1:114:10"_s} << 1;
    // The cursor stands at 172.6, but the view is placed at 172 and ends at 782, so the fit is
    // judged on the rounded y.
    QTest::newRow("rounded y decides the fit") << 0 << 72.0 << 60.0 << QList<Block>{{100.6}, {610}}
                                               << QStringList{u"1:72:100.6"_s, u"1:172:610"_s} << 1;
    // The break is honoured even with nothing above it, so page 1 stays empty but is still
    // counted.
    QTest::newRow("page break on the first item leaves an empty first page")
        << 0 << 72.0 << 60.0 << QList<Block>{{10, 0, true}, {10}} << QStringList{u"2:72:10"_s, u"2:82:10"_s}
        << 2;
    QTest::newRow("page break after other items starts a new page")
        << 0 << 72.0 << 60.0 << QList<Block>{{10}, {10, 0, true}, {10}}
        << QStringList{u"1:72:10"_s, u"2:72:10"_s, u"2:82:10"_s} << 2;
    // 700 ends at 772; 772 + 20 + 50 passes 782, so the item moves and lands at 72 + 20 = 92 on
    // page 2.
    QTest::newRow("moved item keeps its top margin") << 0 << 72.0 << 60.0 << QList<Block>{{700}, {50, 20}}
                                                     << QStringList{u"1:72:700"_s, u"2:92:50"_s} << 2;
    // US Letter is 792 tall, so its limit is 792 - 60 = 732 = 72 + 100 + 560.
    QTest::newRow("US Letter item ending at its bottom limit fits")
        << 1 << 72.0 << 60.0 << QList<Block>{{100}, {560}} << QStringList{u"1:72:100"_s, u"1:172:560"_s} << 1;
    QTest::newRow("US Letter item beyond its bottom limit moves")
        << 1 << 72.0 << 60.0 << QList<Block>{{100}, {560.5}} << QStringList{u"1:72:100"_s, u"2:72:560.5"_s}
        << 2;
    // An item that does not fit even an empty page gets a page of its own with its height cut to
    // 782 - 72 = 710, and the next item starts another page.
    QTest::newRow("item taller than an empty page stands alone, clipped")
        << 0 << 72.0 << 60.0 << QList<Block>{{10}, {2000}, {10}}
        << QStringList{u"1:72:10"_s, u"2:72:710"_s, u"3:72:10"_s} << 3;
    // The oversized item already closes its page, so the break that follows adds no blank page.
    QTest::newRow("page break right after an oversized item adds no empty page")
        << 0 << 72.0 << 60.0 << QList<Block>{{2000}, {10, 0, true}, {10}}
        << QStringList{u"1:72:710"_s, u"2:72:10"_s, u"2:82:10"_s} << 2;
    QTest::newRow("oversized first item")
        << 0 << 72.0 << 60.0 << QList<Block>{{2000}, {10}} << QStringList{u"1:72:710"_s, u"2:72:10"_s} << 2;
    // With the top margin of 800 beyond the limit of 782, each item gets height 0 on a page of its
    // own, and layout still terminates.
    QTest::newRow("top margin below the bottom limit still ends")
        << 0 << 800.0 << 60.0 << QList<Block>{{10}, {10}} << QStringList{u"1:800:0"_s, u"2:800:0"_s} << 2;
    QTest::newRow("no items, no pages") << 0 << 72.0 << 60.0 << QList<Block>{} << QStringList{} << 0;
}

void PrintLayoutTest::pagination()
{
    QFETCH(int, paper);
    QFETCH(qreal, topMargin);
    QFETCH(qreal, bottomMargin);
    QFETCH(QList<Block>, blocks);
    QFETCH(QStringList, placements);
    QFETCH(int, pageCount);

    PrinterDocument::ItemList items;
    for (const Block &block : blocks)
        items.push_back(blockItem(block.height, block.topMargin, block.pageBreakBefore));
    PrinterDocument document(items, paper);
    document.setTopMargin(topMargin);
    document.setBottomMargin(bottomMargin);
    document.layout();

    QStringList actual;
    for (std::size_t page = 0; page < document.pages().size(); ++page) {
        // Every page carries the document's own margins.
        QCOMPARE(document.pages()[page]->topMargin(), topMargin);
        QCOMPARE(document.pages()[page]->bottomMargin(), bottomMargin);
        for (const auto &view : document.pages()[page]->view().subviews()) {
            actual << u"%1:%2:%3"_s.arg(page + 1).arg(view->frame().y()).arg(view->frame().height());
            QCOMPARE(view->frame().x(), 72.0);
            // Each view keeps 72 points on the left and 40 on the right of the page width, 112 in
            // all.
            QCOMPARE(view->frame().width(), document.pageSize().width() - 112);
        }
    }
    QCOMPARE(actual, placements);
    QCOMPARE(int(document.pages().size()), pageCount);
    // Layout clears every page-break flag it honoured.
    for (const auto &item : items)
        QVERIFY(!item->pageBreakBefore);
}

void PrintLayoutTest::pageSize_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QSizeF>("size");

    // Only 0 selects A4; every other value, negative ones included, gives US Letter.
    QTest::newRow("0 is A4") << 0 << QSizeF(595, 842);
    QTest::newRow("1 is US Letter") << 1 << QSizeF(612, 792);
    QTest::newRow("any other flag is US Letter") << 7 << QSizeF(612, 792);
    QTest::newRow("negative flag is US Letter") << -1 << QSizeF(612, 792);
}

void PrintLayoutTest::pageSize()
{
    QFETCH(int, paper);
    QFETCH(QSizeF, size);

    PrinterDocument document({blockItem(10)}, paper);
    QCOMPARE(document.pageSize(), size);
    document.layout();
    // The page view covers the whole sheet from the origin.
    QCOMPARE(document.pages().front()->view().frame(), QRectF(QPointF(0, 0), size));
}

void PrintLayoutTest::textBoxHeight_data()
{
    QTest::addColumn<qreal>("bottomMargin");
    QTest::addColumn<QSizeF>("inset");

    QTest::newRow("no margin, no inset") << 0.0 << QSizeF();
    QTest::newRow("bottom margin is added") << 46.0 << QSizeF();
    QTest::newRow("insets are not added") << 0.0 << QSizeF(10, 7);
    QTest::newRow("bottom margin with insets") << 46.0 << QSizeF(10, 7);
}

void PrintLayoutTest::textBoxHeight()
{
    QFETCH(qreal, bottomMargin);
    QFETCH(QSizeF, inset);

    // The 10-point font keeps one measured line within a known height range, which the expected
    // frame below builds on.
    const auto text = styledText(u"Invoice 2024-0017"_s, *fontWithName(u"VodozIrev-Regular"_s, 10));
    const qreal textHeight = textItem(text)->viewForWidth(595)->frame().height();
    // One line of a 10-point font, measured by the layout rather than assumed here.
    QVERIFY2(textHeight >= 10 && textHeight <= 14, qPrintable(QString::number(textHeight)));

    auto item = textItem(text, 116, 40);
    item->bottomMargin = bottomMargin;
    item->horizontalInset = inset.width();
    item->verticalInset = inset.height();
    item->topMargin = 9; // the space above is not part of the box
    // The box starts at the left margin 116 with y 0, is 595 - 116 - 40 = 439 wide, and is as tall
    // as the text plus the bottom margin; neither insets nor the top margin add height.
    QCOMPARE(item->viewForWidth(595)->frame(), QRectF(116, 0, 595 - 156, textHeight + bottomMargin));
}

void PrintLayoutTest::textHeightFollowsLines()
{
    const QFont font = *fontWithName(u"VodozIrev-Regular"_s, 8);
    const auto heightOf = [&](const QString &text, qreal horizontalInset = 0) {
        auto item = textItem(styledText(text, font));
        item->horizontalInset = horizontalInset;
        return item->viewForWidth(595)->frame().height();
    };
    const qreal oneLine = heightOf(u"one"_s);
    // Each explicit line break adds exactly one line height.
    QCOMPARE(heightOf(u"one\ntwo"_s), 2 * oneLine);
    QCOMPARE(heightOf(u"one\ntwo\nthree"_s), 3 * oneLine);

    // Text wraps inside the box less the inset on both sides: 60 words of about 20 points each
    // fill three lines of the 483-point box, and more of a box narrowed by 2 × 150 points.
    const QString words = u"word "_s.repeated(60);
    const qreal wide = heightOf(words);
    QVERIFY(wide >= 2 * oneLine);
    // Narrowing the wrap width by the insets gives more lines, so a taller box.
    QVERIFY(heightOf(words, 150) > wide);
}

void PrintLayoutTest::keptLayoutPaintsLikeAFreshOne()
{
    // A wrapping paragraph and a tab, as in the audit log's entries.
    const QFont font = *fontWithName(u"VodozIrev-Regular"_s, 8);
    auto item =
        textItem(styledText(u"\u2713\tFile intact\n"_s + u"Rechnung Kfz-Werkstatt "_s.repeated(30), font));
    item->horizontalInset = 6;
    item->verticalInset = 3;
    const std::unique_ptr<PrinterContentView> view = item->viewForWidth(595);
    const auto paint = [&view] {
        // Paints at twice the scale into a white image twice the frame's size, so finer
        // differences in glyph placement show up as pixels.
        QImage image(view->frame().size().toSize() * 2, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(2, 2);
        view->draw(painter);
        return image;
    };
    const QImage kept = paint();
    // Drops the layout kept from the first paint, so the second paint must build it afresh; both
    // images must match pixel for pixel.
    view->releaseLayout();
    const QImage fresh = paint();
    QVERIFY(kept != QImage(kept.size(), kept.format()));
    QCOMPARE(kept, fresh);
}

void PrintLayoutTest::horizontalRule()
{
    auto rule = textItem(styledText(u"not shown"_s, *fontWithName(u"VodozIrev-Regular"_s, 30)), 72, 40);
    rule->isHorizontalLineItem = true;
    rule->bottomMargin = 46;
    rule->backgroundColor = Qt::gray;

    PrinterDocument document({blockItem(100), rule}, 0);
    document.setTopMargin(72);
    document.layout();
    const auto &views = document.pages().front()->view().subviews();
    QCOMPARE(views.size(), 2u);
    // After a 100-point block at the top margin 72, the rule sits at 172, one point tall
    // regardless of its 30-point font and its bottom margin of 46.
    QCOMPARE(views[1]->frame(), QRectF(72, 172, 595 - 112, 1));
    const auto &ruleView = static_cast<const PrinterTextView &>(*views[1]);
    QCOMPARE(ruleView.backgroundColor(), QColor(Qt::gray));
    // The rule keeps its background colour but none of the item's text.
    QVERIFY(ruleView.document()->isEmpty());
}

void PrintLayoutTest::headerAndFooterOnEveryPage_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QRectF>("footerFrame");

    // The template's y varies across rows to show that footer placement ignores it.
    QTest::newRow("A4, footer template at the top") << 0 << QRectF(72, 0, 554, 40);
    QTest::newRow("A4, footer template lower down") << 0 << QRectF(72, 300, 554, 25);
    QTest::newRow("US Letter") << 1 << QRectF(50, 10, 500, 40.5);
}

void PrintLayoutTest::headerAndFooterOnEveryPage()
{
    QFETCH(int, paper);
    QFETCH(QRectF, footerFrame);

    const QRectF headerFrame(72, 20, 400, 30);
    // Two 600-point blocks cannot share a page (72 + 1200 passes 782), so there are three pages.
    PrinterDocument document({blockItem(600), blockItem(600), blockItem(600)}, paper);
    document.setTopMargin(72);
    document.setBottomMargin(60);
    document.setHeaderView(footerTemplate(headerFrame, u"Header"_s));
    document.setFooterView(footerTemplate(footerFrame, u"<pageNumber/>/<pageCount/> | Archive"_s));
    document.layout();

    const qreal pageHeight = document.pageSize().height();
    QCOMPARE(document.pages().size(), 3u);
    for (std::size_t page = 0; page < 3; ++page) {
        const auto &views = document.pages()[page]->view().subviews();
        QCOMPARE(views.size(), 3u); // header, footer, item
        QCOMPARE(views[0]->frame(), headerFrame);
        QCOMPARE(plainText(*views[0]), u"Header"_s);
        // The footer keeps its template's x, width and height but sits on the page's bottom edge:
        // on A4 with a 40-point footer, y = 842 - 40 = 802.
        QCOMPARE(views[1]->frame(), QRectF(footerFrame.x(), pageHeight - footerFrame.height(),
                                           footerFrame.width(), footerFrame.height()));
        // Each copy has its page number and the page count of 3 filled in.
        QCOMPARE(plainText(*views[1]), u"%1/3 | Archive"_s.arg(page + 1));
        QVERIFY(views[1].get() != document.footerView());
    }
    // Each page numbered its own copy; the templates are untouched.
    QCOMPARE(document.footerView()->frame(), footerFrame);
    QCOMPARE(plainText(*document.footerView()), u"<pageNumber/>/<pageCount/> | Archive"_s);
}

void PrintLayoutTest::pageNumbersInItemTexts()
{
    const QFont font = *fontWithName(u"VodozIrev-Regular"_s, 10);
    // Placeholders inside item text are filled in as well, and the upper-case tag shows that their
    // names match regardless of case.
    auto second = textItem(styledText(u"page <PAGENUMBER/> of <pageCount/>"_s, font));
    second->pageBreakBefore = true;
    PrinterDocument document({textItem(styledText(u"first"_s, font)), second}, 0);
    document.layout();

    QCOMPARE(document.pages().size(), 2u);
    // With neither header nor footer set, the first subview of page 2 is the second item.
    QCOMPARE(plainText(*document.pages()[1]->view().subviews().front()), u"page 2 of 2"_s);
}

void PrintLayoutTest::documentVariablesReachEveryPage()
{
    PrinterDocument document({blockItem(700), blockItem(700)}, 0);
    document.setFooterView(footerTemplate(QRectF(72, 0, 554, 40), u"<title/> <pageNumber/>"_s));
    QVERIFY(!document.layouted());
    // substituteVariables lays out a document that has not been laid out yet, as layouted shows
    // before and after.
    document.substituteVariables({{u"title"_s, u"Invoices 2024"_s}});
    QVERIFY(document.layouted());

    QCOMPARE(document.pages().size(), 2u);
    // Without a header, the footer is each page's first subview; it gets both the caller's title
    // and the page number.
    QCOMPARE(plainText(*document.pages()[0]->view().subviews().front()), u"Invoices 2024 1"_s);
    QCOMPARE(plainText(*document.pages()[1]->view().subviews().front()), u"Invoices 2024 2"_s);
}

void PrintLayoutTest::layoutRunsOnce()
{
    // The test keeps this shared item so it can set its flag again after layout.
    auto breaking = blockItem(10, 0, true);
    PrinterDocument document({blockItem(10), breaking}, 0);
    document.layout();
    QCOMPARE(document.pages().size(), 2u);
    const PrinterPage *firstPage = document.pages().front().get();

    // The break has been used up; a second layout must neither rebuild nor add pages.
    breaking->pageBreakBefore = true;
    // Only the first layout counts: the same page objects remain and no page is added despite the
    // restored flag.
    document.layout();
    QCOMPARE(document.pages().size(), 2u);
    QCOMPARE(document.pages().front().get(), firstPage);
}

QTEST_MAIN(PrintLayoutTest)
#include "tst_printlayout.moc"
