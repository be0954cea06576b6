// The preview of a PDF's first page: what the preview window does before the first page is on
// screen (telling the file's kind, opening the PDF with its page sizes, drawing page 1 at
// 96 dpi) against pdftoppm drawing the same page at the same resolution.
#include "benchsupport.h"

#include "platform/preview/pdfpages.h"
#include "platform/preview/previewcontent.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Writes a pageCount-page A4 PDF to a temporary folder. Each of runs rounds then times the preview
// path in two stages. The first stage checks the content kind, opens the pages and renders page 0.
// The second runs pdftoppm on page 1 at 96 dpi. The medians of the two timings are printed with
// their ratio, and any failure ends the program with exit code 1.
constexpr int pageCount = 100;
constexpr int runs = 15;

// Pages of a business letter: lines of text, a table and a logo-like shape.
bool writePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 300 dpi the painter's units are 1/300 inch. The 60 text lines start at y = 600 and step
    // by 48, so the last one is at 600 + 59 * 48 = 3432.
    writer.setResolution(300);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    QFont font(u"Liberation Sans"_s);
    font.setPointSize(10);
    painter.setFont(font);
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setBrush(QColor(40, 90, 160));
        painter.drawEllipse(QRect(150, 150, 300, 300));
        for (int line = 0; line < 60; ++line)
            painter.drawText(
                QPoint(150, 600 + line * 48),
                u"Page %1, line %2: Invoice 2026-%3 for consulting services, net amount %4.%5 EUR"_s
                    .arg(page + 1)
                    .arg(line + 1)
                    .arg(page * 100 + line)
                    .arg(line * 37 % 1000)
                    .arg(line % 100, 2, 10, QChar(u'0')));
        painter.setBrush(Qt::NoBrush);
        for (int row = 0; row < 8; ++row)
            painter.drawRect(QRect(150, 3600 - row * 60, 2200, 60));
    }
    return painter.end();
}

// The list is taken by value, so sorting leaves the caller's list as it was. With 15 runs the
// result is index 7, the eighth smallest. With an even count it would be the upper of the two
// middle values.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"letters.pdf"_s);
    if (!dir.isValid() || !writePdf(pdf)) {
        std::fprintf(stderr, "cannot write the PDF\n");
        return 1;
    }

    QList<double> ours;
    QList<double> reference;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        if (vellora::preview::previewContentForFile(pdf) != vellora::preview::PreviewContent::Pdf) {
            std::fprintf(stderr, "not seen as a PDF\n");
            return 1;
        }
        vellora::preview::PdfPages::Failure failure;
        const std::shared_ptr<vellora::preview::PdfPages> pages =
            vellora::preview::PdfPages::open(pdf, &failure);
        // PDF pages are measured in points of 1/72 inch, so a scale of 96/72 gives 96 dpi. The
        // last argument, 48 << 20, is 50,331,648. When opening fails, a null image stands in and
        // is caught below.
        const QImage first = pages ? pages->render(0, 96.0 / 72.0, qint64(48) << 20) : QImage();
        ours.append(timer.nsecsElapsed() / 1e9);
        // This check runs after the time is recorded, so it adds nothing to the measurement. The
        // page count must match the 100 pages written.
        if (first.isNull() || pages->pageCount() != pageCount) {
            std::fprintf(stderr, "the first page was not drawn\n");
            return 1;
        }

        // start() resets the same timer for the reference measurement.
        timer.start();
        if (!runTool(u"pdftoppm"_s,
                     {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-r"_s, u"96"_s, pdf, dir.filePath(u"page"_s)})) {
            std::fprintf(stderr, "pdftoppm failed\n");
            return 1;
        }
        reference.append(timer.nsecsElapsed() / 1e9);
    }
    const double oursMedian = median(ours);
    const double referenceMedian = median(reference);
    std::printf("first page of a %d-page PDF at 96 dpi (median of %d): ours %.4f s, pdftoppm %.4f s\n",
                pageCount, runs, oursMedian, referenceMedian);
    std::printf("preview: ratio %.3f (target <= 1.2)\n", oursMedian / referenceMedian);
    return 0;
}
