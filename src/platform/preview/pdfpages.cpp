/*
 * Opens a PDF once, records every page's size up front and renders single pages on request. open()
 * checks the document and fills the size list, so pageCount() and pageSize() read only that list.
 * render() alone touches the document again, and only under the mutex.
 */
#include "platform/preview/pdfpages.h"

#include "platform/text/pdflibrarylog.h"

#include <poppler-qt6.h>

#include <cmath>

namespace vellora::preview {

namespace {

// A page size that cannot be drawn is shown as a sheet of this size, so that the pages after it
// keep their places.
constexpr QSizeF fallbackPageSize(595, 842);

bool isDrawable(QSizeF size)
{
    // Adding width and height lets one isfinite call catch an infinite side; a NaN side already
    // fails the comparisons with zero.
    return size.width() > 0 && size.height() > 0 && std::isfinite(size.width() + size.height());
}

} // namespace

PdfPages::PdfPages(std::unique_ptr<Poppler::Document> document, QList<QSizeF> pageSizes)
    : m_document(std::move(document)), m_pageSizes(std::move(pageSizes))
{}

PdfPages::~PdfPages() = default;

std::shared_ptr<PdfPages> PdfPages::open(const QString &path, Failure *failure)
{
    // Each failing path returns through here, and the reason is written only when a pointer was
    // given, so callers may pass nullptr.
    const auto fail = [failure](Failure reason) {
        if (failure)
            *failure = reason;
        return nullptr;
    };
    vellora::text::routePdfLibraryMessages();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document)
        return fail(Failure::Broken);
    if (document->isLocked())
        return fail(Failure::Locked);
    const int count = document->numPages();
    if (count < 1)
        return fail(Failure::NoPages);
    QList<QSizeF> sizes;
    sizes.reserve(count);
    for (int index = 0; index < count; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        const QSizeF size = page ? page->pageSizeF() : QSizeF();
        sizes.append(isDrawable(size) ? size : fallbackPageSize);
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    if (failure)
        *failure = Failure::None;
    // The constructor is private, which is why the object is built with new rather than
    // make_shared.
    return std::shared_ptr<PdfPages>(new PdfPages(std::move(document), std::move(sizes)));
}

QImage PdfPages::render(int index, qreal pixelsPerPoint, qint64 maximumPixels) const
{
    const QSizeF points = pageSize(index);
    // pageSize() gives an empty size for an out-of-range index, so a bad index ends here with a
    // null image.
    if (!isDrawable(points) || !(pixelsPerPoint > 0) || maximumPixels < 1)
        return {};
    const qreal area = points.width() * points.height() * pixelsPerPoint * pixelsPerPoint;
    // Area grows with the square of the scale, so the square root of the ratio brings it down to
    // the limit: a 600 × 800 point page at 4 pixels per point is 7,680,000 pixels, and a limit of
    // 1,920,000 turns the scale into 2.
    if (area > qreal(maximumPixels))
        pixelsPerPoint *= std::sqrt(qreal(maximumPixels) / area);
    const QSize pixels = (points * pixelsPerPoint).toSize().expandedTo(QSize(1, 1));
    const qreal dotsPerInch = 72.0 * pixelsPerPoint;
    const std::lock_guard lock(m_mutex);
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return {};
    // The clip keeps rounding in the page size from adding a pixel row or column.
    return page->renderToImage(dotsPerInch, dotsPerInch, 0, 0, pixels.width(), pixels.height());
}

} // namespace vellora::preview
