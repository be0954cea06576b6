/*
 * Turns a list of laid-out pages into PDF bytes. Non-empty input is painted through QPdfWriter
 * into an in-memory buffer at 72 dpi, so layout points map one to one onto PDF points. Empty input
 * is built by hand instead.
 */
#include "print/pdfrenderer.h"

#include "print/printerpage.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace {

// QPdfWriter always starts a first page, so a document without pages is written by hand: a
// catalog and an empty page tree.
QByteArray pdfWithoutPages()
{
    // The header is 9 bytes, so the catalog object starts at offset 9, and the cross-reference
    // table records it as "0000000009".
    QByteArray pdf = "%PDF-1.4\n";
    const qsizetype catalog = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const qsizetype pageTree = pdf.size();
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype crossReference = pdf.size();
    // Each cross-reference entry must be exactly 20 bytes: a 10-digit zero-padded offset, a space,
    // a 5-digit generation, a space, "n" or "f", a space and a newline.
    const auto entry = [](qsizetype offset) { return QByteArray::number(offset).rightJustified(10, '0'); };
    pdf += "xref\n0 3\n0000000000 65535 f \n" + entry(catalog) + " 00000 n \n" + entry(pageTree) +
           " 00000 n \ntrailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(crossReference) +
           "\n%%EOF\n";
    return pdf;
}

} // namespace

QByteArray renderPDF(const std::vector<std::unique_ptr<PrinterPage>> &pages, const QSizeF &pageSize,
                     const std::function<void(qsizetype renderedPages)> &pageRendered)
{
    if (pages.empty())
        return pdfWithoutPages();

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(u"Vellora"_s);
        // 72 dpi: one device unit is one point, the unit of the whole layout.
        writer.setResolution(72);
        // The page size is given exactly in points, and the margins are zero, so page drawing
        // controls the whole sheet.
        writer.setPageLayout(
            QPageLayout(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter(&writer);
        for (std::size_t index = 0; index < pages.size(); ++index) {
            // A new page is started only between pages, because the writer already opened the
            // first one.
            if (index > 0)
                writer.newPage();
            pages[index]->draw(painter);
            // The callback receives a running total: 1 after the first page, 2 after the second,
            // and so on.
            if (pageRendered)
                pageRendered(qsizetype(index + 1));
        }
    }
    return buffer.data();
}
