/*
 * Renders PrinterDocuments to PDF bytes and reads them back with Poppler. The checks cover page
 * count and paper size, text order and placement, tab stops, embedded font subsets and awkward
 * Unicode input. They also cover footer placeholders and variables, clipping of oversized items,
 * image scaling, progress reporting from the calling thread and from a worker, and durable file
 * writing. Each test builds items with the printtestsupport helpers, sets margins and an optional
 * footer, and asks for the PDF through plainPDFDocument, PDFDocument or PDFDocumentWithProgress.
 * It then inspects Poppler's text boxes, font list or a 72-dpi raster in which one pixel is one
 * point.
 */
#include "platform/system/durablewrite.h"
#include "print/printerdocument.h"
#include "print/printertextview.h"
#include "print/printfonts.h"
#include "print/printprogress.h"

#include "printtestsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <poppler-qt6.h>

using namespace Qt::StringLiterals;

namespace {

// Parses PDF bytes; a parse that fails or a password-locked document both give null, so
// QVERIFY(pdf) rejects either.
std::unique_ptr<Poppler::Document> readPdf(const QByteArray &pdf)
{
    auto document = Poppler::Document::loadFromData(pdf);
    if (document && document->isLocked())
        return nullptr;
    return document;
}

QString pageText(const Poppler::Document &pdf, int page)
{
    // An empty rectangle asks Poppler for the text of the whole page.
    return pdf.page(page)->text(QRectF());
}

QFont regular(qreal pointSize)
{
    // Dereferenced unchecked: initTestCase has registered the fonts, and the layout tests show
    // that both face names resolve.
    return *fontWithName(u"VodozIrev-Regular"_s, pointSize);
}

QFont bold(qreal pointSize)
{
    return *fontWithName(u"VodozIrev-Bold"_s, pointSize);
}

// Colours as the PDF rasteriser gives them back, within a small tolerance.
bool looksLike(QRgb pixel, const QColor &colour)
{
    // Each channel may differ from the wanted colour by at most 7.
    const QColor actual(pixel);
    return qAbs(actual.red() - colour.red()) < 8 && qAbs(actual.green() - colour.green()) < 8 &&
           qAbs(actual.blue() - colour.blue()) < 8;
}

std::unique_ptr<PrinterTextView> footer(const QString &text)
{
    // A 6-point grey template, 554 wide and 40 tall; layout copies it to the bottom of each page
    // and fills in its placeholders there.
    auto view = std::make_unique<PrinterTextView>(QRectF(72, 0, 554, 40));
    QTextCursor cursor(view->document());
    QTextCharFormat format;
    format.setFont(regular(6));
    format.setForeground(Qt::gray);
    cursor.insertText(text, format);
    return view;
}

// One item per page: 700 points leave no room for a second one between margins 72 and 60.
PrinterDocument::ItemList pageFillingItems(int pages)
{
    PrinterDocument::ItemList items;
    // Each item spans 72 to 772; a second would end far past the limit of 782.
    for (int page = 0; page < pages; ++page)
        items.push_back(blockItem(700));
    return items;
}

} // namespace

class PrintPdfTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagesAndPaper_data();
    void pagesAndPaper();
    void noItemsGiveAPdfWithoutPages();
    void pageNumbersInFooters_data();
    void pageNumbersInFooters();
    void textOrderAndPosition();
    void tabStopsEvery28Points();
    void fontsAreEmbeddedSubsets();
    void difficultTexts_data();
    void difficultTexts();
    void footerTemplates_data();
    void footerTemplates();
    void oversizedItemIsClippedAtTheBottomLimit();
    void wideImageIsScaledDown();
    void progressFromTheCallingThread();
    void progressFromAWorkerThread();
    void progressWithoutPages();
    void writeFile_data();
    void writeFile();
};

void PrintPdfTest::initTestCase()
{
    QVERIFY(registerPrintFonts());
}

void PrintPdfTest::pagesAndPaper_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QSizeF>("size");

    QTest::newRow("A4, one page") << 0 << 1 << QSizeF(595, 842);
    QTest::newRow("A4, three pages") << 0 << 3 << QSizeF(595, 842);
    QTest::newRow("US Letter, two pages") << 1 << 2 << QSizeF(612, 792);
}

void PrintPdfTest::pagesAndPaper()
{
    QFETCH(int, paper);
    QFETCH(int, pages);
    QFETCH(QSizeF, size);

    PrinterDocument document(pageFillingItems(pages), paper);
    document.setTopMargin(72);
    // US Letter is 792 tall: a margin of 10 puts the limit at 782, so each 700-point item still
    // fits whole.
    document.setBottomMargin(paper == 0 ? 60 : 10);
    const auto pdf = readPdf(document.plainPDFDocument());
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), pages);
    for (int page = 0; page < pages; ++page)
        QCOMPARE(pdf->page(page)->pageSizeF(), size);
}

void PrintPdfTest::noItemsGiveAPdfWithoutPages()
{
    PrinterDocument document({}, 0);
    // A footer with page placeholders must not create a page by itself.
    document.setFooterView(footer(u"<pageNumber/>/<pageCount/>"_s));
    const QByteArray bytes = document.plainPDFDocument();
    // Even with no pages the output starts with the PDF header.
    QVERIFY(bytes.startsWith("%PDF-"));
    const auto pdf = readPdf(bytes);
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 0);
}

void PrintPdfTest::pageNumbersInFooters_data()
{
    QTest::addColumn<int>("pages");

    QTest::newRow("one page") << 1;
    QTest::newRow("three pages") << 3;
    // Twelve pages bring two-digit page numbers into the footer.
    QTest::newRow("twelve pages") << 12;
}

void PrintPdfTest::pageNumbersInFooters()
{
    QFETCH(int, pages);

    PrinterDocument document(pageFillingItems(pages), 0);
    document.setTopMargin(72);
    document.setBottomMargin(60);
    document.setFooterView(footer(u"<pageNumber/>/<pageCount/> | Complete log"_s));
    const auto pdf = readPdf(document.plainPDFDocument());
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), pages);
    for (int page = 0; page < pages; ++page)
        QCOMPARE(pageText(*pdf, page).trimmed(), u"%1/%2 | Complete log"_s.arg(page + 1).arg(pages));
}

void PrintPdfTest::textOrderAndPosition()
{
    auto alpha = textItem(styledText(u"Alpha"_s, bold(23)), 72, 40);
    auto bravo = textItem(styledText(u"Bravo"_s, regular(17)), 116, 40);
    bravo->topMargin = 3;
    auto charlie = textItem(styledText(u"Charlie"_s, regular(8)), 72, 40);
    charlie->topMargin = 36;
    charlie->horizontalInset = 10;
    PrinterDocument document({alpha, bravo, charlie}, 0);
    document.setTopMargin(72);
    document.setBottomMargin(60);
    const auto pdf = readPdf(document.plainPDFDocument());
    QVERIFY(pdf);

    const auto boxes = pdf->page(0)->textList();
    // One text box per word, in the order the items were laid out.
    QCOMPARE(boxes.size(), 3u);
    QCOMPARE(boxes[0]->text(), u"Alpha"_s);
    QCOMPARE(boxes[1]->text(), u"Bravo"_s);
    QCOMPARE(boxes[2]->text(), u"Charlie"_s);

    const auto &views = document.pages().front()->view().subviews();
    // Charlie starts at its item's left margin 72 plus its horizontal inset of 10.
    const qreal expectedLeft[] = {72, 116, 82};
    for (int index = 0; index < 3; ++index) {
        const QRectF box = boxes[index]->boundingBox();
        const QRectF frame = views[index]->frame();
        // Glyphs start within a point of the text's left edge and lie inside their item's box.
        QVERIFY2(qAbs(box.left() - expectedLeft[index]) < 1.5, qPrintable(QString::number(box.left())));
        QVERIFY2(box.top() >= frame.top() - 0.5 && box.bottom() <= frame.bottom() + 0.5,
                 qPrintable(u"%1-%2 outside %3-%4"_s.arg(box.top())
                                .arg(box.bottom())
                                .arg(frame.top())
                                .arg(frame.bottom())));
    }
}

void PrintPdfTest::tabStopsEvery28Points()
{
    PrinterDocument document({textItem(styledText(u"1\tValid\tx"_s, regular(8)), 72, 40)}, 0);
    const auto pdf = readPdf(document.plainPDFDocument());
    QVERIFY(pdf);
    const auto boxes = pdf->page(0)->textList();
    QCOMPARE(boxes.size(), 3u);
    QCOMPARE(boxes[1]->text(), u"Valid"_s);
    // Tab stops fall every 28 points from the text's left edge at 72: "Valid" starts at 100, "x"
    // at 128.
    QVERIFY2(qAbs(boxes[1]->boundingBox().left() - 100) < 0.5,
             qPrintable(QString::number(boxes[1]->boundingBox().left())));
    QVERIFY2(qAbs(boxes[2]->boundingBox().left() - 128) < 0.5,
             qPrintable(QString::number(boxes[2]->boundingBox().left())));
}

void PrintPdfTest::fontsAreEmbeddedSubsets()
{
    PrinterDocument document({textItem(styledText(u"Complete log"_s, bold(23))),
                              textItem(styledText(u"Created 03.05.2024"_s, regular(11)))},
                             0);
    const auto pdf = readPdf(document.plainPDFDocument());
    QVERIFY(pdf);

    QStringList names;
    for (const Poppler::FontInfo &font : pdf->fonts()) {
        // Every font must be embedded in the file, not merely named.
        QVERIFY2(font.isEmbedded(), qPrintable(font.name()));
        // Qt names a subset without the "ABCDEF+" tag, so the size tells: the glyphs of a few
        // words are a small fraction of a face of about 400 KB.
        const qsizetype embeddedSize = pdf->fontData(font).size();
        QVERIFY2(embeddedSize > 0 && embeddedSize < 40000, qPrintable(QString::number(embeddedSize)));
        names << font.name();
    }
    names.sort();
    // Exactly the two shipped faces, regular and bold, appear in the file.
    QCOMPARE(names, (QStringList{u"LiberationSans"_s, u"LiberationSans-Bold"_s}));
}

void PrintPdfTest::difficultTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pages");

    QTest::newRow("right to left")
        << u"\u05D7\u05E9\u05D1\u05D5\u05E0\u05D9\u05EA \u0641\u0627\u062A\u0648\u0631\u0629 123"_s << 1;
    QTest::newRow("combining marks") << u"Re\u0301sume\u0301 a\u0308\u0323\u0301 Z\u0336a\u0336"_s << 1;
    QTest::newRow("emoji") << u"Beleg \U0001F4C4 \U0001F468\u200D\U0001F469\u200D\U0001F467 \u2713"_s << 1;
    QTest::newRow("NUL and controls") << u"a\0b\u0001c\u001Fd\u007F"_s << 1;
    QTest::newRow("lone surrogates") << u"x\xD800y\xDC00z"_s << 1;
    // Empty text still yields a page holding the items around it.
    QTest::newRow("empty text") << QString() << 1;
    // One 100,000-digit line wraps over enough lines to fill three pages.
    QTest::newRow("100,000-character line") << u"0123456789"_s.repeated(10000) << 3;
}

void PrintPdfTest::difficultTexts()
{
    QFETCH(QString, text);
    QFETCH(int, pages);

    PrinterDocument document({textItem(styledText(u"Before"_s, regular(10))),
                              textItem(styledText(text, regular(8))),
                              textItem(styledText(u"After"_s, regular(10)))},
                             0);
    document.setTopMargin(72);
    document.setBottomMargin(60);
    document.setFooterView(footer(u"<pageNumber/>/<pageCount/>"_s));
    const auto pdf = readPdf(document.plainPDFDocument());
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), pages);
    // "Before" on the first page, and "After" plus the footer "n/n" on the last, show that no
    // content around the awkward text was lost.
    QVERIFY(pageText(*pdf, 0).contains(u"Before"_s));
    QVERIFY(pageText(*pdf, pages - 1).contains(u"After"_s));
    QVERIFY(pageText(*pdf, pages - 1).contains(u"%1/%1"_s.arg(pages)));
}

void PrintPdfTest::footerTemplates_data()
{
    QTest::addColumn<QString>("footerText");
    QTest::addColumn<QVariantMap>("variables");
    QTest::addColumn<QString>("secondPage");

    QTest::newRow("no placeholders") << u"Created with Vellora"_s << QVariantMap()
                                     << u"Created with Vellora"_s;
    // An unknown placeholder stays in the text as written while known ones are filled in.
    QTest::newRow("unknown placeholder")
        << u"<archive/> <pageNumber/>"_s << QVariantMap() << u"<archive/> 2"_s;
    QTest::newRow("caller's variable")
        << u"<pageNumber/>/<pageCount/> | <archive/>"_s << QVariantMap{{u"archive"_s, u"Invoices 2024"_s}}
        << u"2/2 | Invoices 2024"_s;
    // A value containing its own placeholder yields the text "Error: Recursion" in its place,
    // while the page number is still filled in.
    QTest::newRow("value holding its own placeholder")
        << u"<archive/> | <pageNumber/>"_s << QVariantMap{{u"archive"_s, u"the <archive/>"_s}}
        << u"Error: Recursion | 2"_s;
}

void PrintPdfTest::footerTemplates()
{
    QFETCH(QString, footerText);
    QFETCH(QVariantMap, variables);
    QFETCH(QString, secondPage);

    PrinterDocument document(pageFillingItems(2), 0);
    document.setTopMargin(72);
    document.setBottomMargin(60);
    document.setFooterView(footer(footerText));
    // The caller sets its variables before rendering; the page number and count come from the
    // document itself.
    document.substituteVariables(variables);
    const auto pdf = readPdf(document.plainPDFDocument());
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 2);
    QCOMPARE(pageText(*pdf, 1).trimmed(), secondPage);
}

void PrintPdfTest::oversizedItemIsClippedAtTheBottomLimit()
{
    // 200 lines of 10 points are far taller than the 710 points between the margins, so the item
    // is cut at the limit.
    auto tall = textItem(styledText(u"line\n"_s.repeated(200), regular(10)));
    tall->backgroundColor = Qt::black;
    PrinterDocument document({tall}, 0);
    document.setTopMargin(72);
    document.setBottomMargin(60);
    const auto pdf = readPdf(document.plainPDFDocument());
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 1);

    // At 72 dpi one pixel is one point, so the A4 page is 595 × 842 pixels.
    const QImage page = pdf->page(0)->renderToImage(72, 72);
    QCOMPARE(page.size(), QSize(595, 842));
    // The black background starts at the top margin 72 and stops at the limit 842 - 60 = 782; the
    // pixels just above and just below stay white.
    QVERIFY(looksLike(page.pixel(300, 71), Qt::white));
    QVERIFY(looksLike(page.pixel(300, 73), Qt::black));
    QVERIFY(looksLike(page.pixel(300, 780), Qt::black));
    QVERIFY(looksLike(page.pixel(300, 784), Qt::white));
}

void PrintPdfTest::wideImageIsScaledDown()
{
    // 1000 × 100 points in a box of 483 points: drawn 483 × 48.3, at the box's top-left corner.
    auto image = std::make_shared<PrinterImageItem>();
    image->image = QImage(1000, 100, QImage::Format_RGB32);
    image->image.fill(Qt::red);
    image->leftMargin = 72;
    image->rightMargin = 40;
    PrinterDocument document({image}, 0);
    document.setTopMargin(72);
    const auto pdf = readPdf(document.plainPDFDocument());
    QVERIFY(pdf);

    const QImage page = pdf->page(0)->renderToImage(72, 72);
    // Red inside the drawn rectangle from (72, 72) to (555, 120.3), white just below it and just
    // to its right.
    QVERIFY(looksLike(page.pixel(74, 74), Qt::red));
    QVERIFY(looksLike(page.pixel(552, 118), Qt::red));
    QVERIFY(looksLike(page.pixel(74, 123), Qt::white));
    QVERIFY(looksLike(page.pixel(560, 74), Qt::white));
}

void PrintPdfTest::progressFromTheCallingThread()
{
    PrintProgress progress;
    // A start value of 0.25, so the reported values must rise from there rather than from zero.
    progress.setProgress(0.25);
    QList<double> values;
    connect(&progress, &PrintProgress::progressChanged, this, [&](double value) {
        // Every update must reach the slot in the test's own thread.
        QCOMPARE(QThread::currentThread(), thread());
        values << value;
    });

    PrinterDocument document(pageFillingItems(4), 0);
    document.setTopMargin(72);
    document.setBottomMargin(60);
    document.setFooterView(footer(u"<pageNumber/>/<pageCount/>"_s));
    const auto pdf = readPdf(document.PDFDocumentWithProgress(&progress));
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 4);
    QCOMPARE(pageText(*pdf, 3).trimmed(), u"4/4"_s);
    // From 0.25, four equal steps of 0.75 / 4 = 0.1875 reach 1.0, one per page.
    QCOMPARE(values, (QList<double>{0.4375, 0.625, 0.8125, 1.0}));
    // The document keeps the progress object it was handed.
    QCOMPARE(document.progress(), &progress);

    // The views came back from the rendering thread and can be rendered again.
    const auto again = readPdf(document.plainPDFDocument());
    QVERIFY(again);
    QCOMPARE(pageText(*again, 2).trimmed(), u"3/4"_s);
}

void PrintPdfTest::progressFromAWorkerThread()
{
    // The progress object lives in the test thread, while the document is built and rendered
    // entirely inside the worker.
    PrintProgress progress;
    QList<double> values;
    connect(&progress, &PrintProgress::progressChanged, this, [&](double value) {
        QCOMPARE(QThread::currentThread(), thread());
        values << value;
    });

    QByteArray bytes;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        PrinterDocument document(pageFillingItems(3), 0);
        document.setTopMargin(72);
        document.setBottomMargin(60);
        document.setFooterView(footer(u"<pageNumber/>/<pageCount/>"_s));
        bytes = document.PDFDocumentWithProgress(&progress);
    }));
    worker->start();
    // The worker waits for each value to be set here, so this thread must keep handling events.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 60000);

    const auto pdf = readPdf(bytes);
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 3);
    QCOMPARE(pageText(*pdf, 1).trimmed(), u"2/3"_s);
    // Three pages give three updates, the last being 1.0.
    QCOMPARE(values.size(), 3);
    QCOMPARE(values.last(), 1.0);
}

void PrintPdfTest::progressWithoutPages()
{
    PrintProgress progress;
    PrinterDocument document({}, 0);
    const auto pdf = readPdf(document.PDFDocumentWithProgress(&progress));
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 0);
    // With no pages to render, progress still ends at 1.0.
    QCOMPARE(progress.progress(), 1.0);

    PrinterDocument withoutProgress(pageFillingItems(2), 0);
    // PDFDocument works without any progress object.
    const auto plain = readPdf(withoutProgress.PDFDocument());
    QVERIFY(plain);
    QCOMPARE(plain->numPages(), 2);
}

void PrintPdfTest::writeFile_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("written");

    QTest::newRow("new file") << u"log.pdf"_s << true;
    QTest::newRow("replaces an existing file") << u"existing.pdf"_s << true;
    // Each failing row gives a path that cannot be written as a file: its folder is missing, its
    // parent is a file, or it names a folder.
    QTest::newRow("missing folder") << u"missing/log.pdf"_s << false;
    QTest::newRow("folder path is a file") << u"existing.pdf/log.pdf"_s << false;
    QTest::newRow("path is a folder") << u"folder"_s << false;
}

void PrintPdfTest::writeFile()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, written);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(u"folder"_s));
    QFile existing(folder.filePath(u"existing.pdf"_s));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    PrinterDocument document(pageFillingItems(1), 0);
    const QByteArray pdf = document.plainPDFDocument();
    const QString path = folder.filePath(relativePath);
    QString error;
    // writeFileDurably returns whether the bytes were written and fills error when they were not.
    QCOMPARE(writeFileDurably(path, pdf, &error), written);
    if (written) {
        QVERIFY(error.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds exactly the PDF bytes, which for existing.pdf replace the old contents.
        QCOMPARE(file.readAll(), pdf);
    } else {
        // On failure the message names the path, and no file is left in the folder besides
        // existing.pdf.
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"existing.pdf"_s});
    }
}

QTEST_MAIN(PrintPdfTest)
#include "tst_printpdf.moc"
