/*
 * Splits a PDF or image file held in memory into pages and hands each one to a callback, which
 * ends the walk by returning false. The extension chooses the path. PDF pages with a text layer
 * pass only their text, and the rest are rendered within the pixel cap. Image pages are either a
 * TIFF's frames or the single picture.
 */
#include "platform/recognition/pageimages.h"

#include "platform/text/pdflibrarylog.h"

#include <QBuffer>
#include <QImageReader>

#include <poppler-qt6.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vellora::recognition {

namespace {

bool fail(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

bool forEachPdfPage(const QByteArray &bytes, const std::function<bool(const Page &)> &take,
                    QString *errorString)
{
    vellora::text::routePdfLibraryMessages();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        return fail(errorString, u"the PDF cannot be read"_s);
    if (document->isLocked())
        return fail(errorString, u"the PDF is locked by a password"_s);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        // A page the library cannot produce is skipped rather than ending the walk.
        if (!page)
            continue;
        Page result;
        result.text = page->text(QRectF()).trimmed();
        if (result.text.isEmpty()) {
            const QSizeF points = page->pageSizeF();
            // Points times (dpi/72)² gives the pixel count at PdfDpi; above the cap the dpi
            // shrinks by the square root of the ratio. Example: a 2,000 × 2,000 point page is
            // about 69.4 million pixels at 300 dpi, so it is drawn at about 254 dpi.
            const double pixels = points.width() * points.height() * std::pow(PdfDpi / 72.0, 2);
            const double dpi =
                pixels > double(MaxPagePixels) ? PdfDpi * std::sqrt(MaxPagePixels / pixels) : double(PdfDpi);
            result.image = page->renderToImage(dpi, dpi);
            if (result.image.isNull())
                continue;
            // Records in the image the resolution the page was drawn at; 300 dpi gives 11,811 dots
            // per metre.
            const int dotsPerMeter = qRound(dpi / 0.0254);
            result.image.setDotsPerMeterX(dotsPerMeter);
            result.image.setDotsPerMeterY(dotsPerMeter);
        }
        if (!take(result))
            break;
    }
    return true;
}

bool forEachImagePage(const QByteArray &bytes, const std::function<bool(const Page &)> &take,
                      QString *errorString)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Only TIFF holds pages; the frames of other formats are pictures of one page.
    const bool paged = reader.format() == "tiff";
    for (int index = 0;; ++index) {
        if (index > 0 && (!paged || !reader.jumpToNextImage()))
            break;
        const QSize size = reader.size();
        // An unreadable later frame ends the walk with success and keeps the pages already handed
        // over; only a failure on the first frame is an error.
        if (!size.isValid() || size.isEmpty()) {
            if (index > 0)
                break;
            return fail(errorString, u"the image cannot be read"_s);
        }
        // The claimed size is checked before read() decodes, so an oversized frame fails without
        // being allocated, whatever its index.
        if (qint64(size.width()) * size.height() > MaxPagePixels)
            return fail(
                errorString,
                u"the image of %1 × %2 pixels is too large to read"_s.arg(size.width()).arg(size.height()));
        Page page;
        page.image = reader.read();
        if (page.image.isNull()) {
            if (index > 0)
                break;
            return fail(errorString, u"the image cannot be read: %1"_s.arg(reader.errorString()));
        }
        if (!take(page))
            break;
    }
    return true;
}

} // namespace

bool forEachPage(const QByteArray &bytes, const QString &extension,
                 const std::function<bool(const Page &)> &take, QString *errorString)
{
    if (extension.compare(u"pdf"_s, Qt::CaseInsensitive) == 0)
        return forEachPdfPage(bytes, take, errorString);
    return forEachImagePage(bytes, take, errorString);
}

} // namespace vellora::recognition
