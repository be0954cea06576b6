#include "platform/preview/pdfthumbnail.h"

#include "platform/text/pdflibrarylog.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vellora::preview {

std::optional<QImage> pdfFirstPage(const QString &path, int pixelSize)
{
    vellora::text::routePdfLibraryMessages();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        return std::nullopt;
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return std::nullopt;

    const QSizeF points = page->pageSizeF();
    if (!(points.width() > 0 && points.height() > 0 && std::isfinite(points.width() + points.height())))
        return QImage();
    // Rendering straight at the resolution that gives the preview size costs a fraction of a
    // full-resolution render followed by scaling.
    const qreal dotsPerInch = 72.0 * pixelSize / std::max(points.width(), points.height());
    const QSize pixels =
        points.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    // The clip keeps rounding in the page size from adding a pixel beyond the preview size.
    return page->renderToImage(dotsPerInch, dotsPerInch, 0, 0, pixels.width(), pixels.height());
}

} // namespace vellora::preview
