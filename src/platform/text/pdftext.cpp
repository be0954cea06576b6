/*
 * Loads the PDF with Poppler and takes each page's text, an empty QRectF meaning the whole page,
 * joined by newlines. A page that fails to load adds an empty string, so page breaks stay in
 * place.
 */
#include "platform/text/pdftext.h"

#include "platform/text/pdflibrarylog.h"

#include <QRectF>
#include <QStringList>

#include <poppler-qt6.h>

namespace vellora::text {

QString pdfText(const QString &path)
{
    routePdfLibraryMessages();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return {};
    QStringList pages;
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        pages.append(page ? page->text(QRectF()) : QString());
    }
    return pages.join(u'\n');
}

} // namespace vellora::text
