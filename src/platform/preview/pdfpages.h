#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>
#include <mutex>

namespace Poppler {
class Document;
}

namespace vellora::preview {

// The pages of one PDF file for a viewer that draws them one by one. The PDF library is not safe
// for use from several threads at once, so every call on the document is serialised here; a
// viewer may open and render on a worker while the window asks for sizes.
class PdfPages
{
public:
    enum class Failure { None, Broken, Locked, NoPages };

    ~PdfPages();
    PdfPages(const PdfPages &) = delete;
    PdfPages &operator=(const PdfPages &) = delete;

    // nullptr and the reason when the file does not open as a PDF with pages that can be read
    // without a password.
    static std::shared_ptr<PdfPages> open(const QString &path, Failure *failure);

    int pageCount() const { return int(m_pageSizes.size()); }
    // In points, with the page's own rotation applied: as the page is shown.
    QSizeF pageSize(int index) const { return m_pageSizes.value(index); }
    // The page at `pixelsPerPoint`; a page whose bitmap would exceed `maximumPixels` is drawn
    // at the scale that keeps it within. A null image when the page cannot be drawn.
    QImage render(int index, qreal pixelsPerPoint, qint64 maximumPixels) const;

private:
    PdfPages(std::unique_ptr<Poppler::Document> document, QList<QSizeF> pageSizes);

    std::unique_ptr<Poppler::Document> m_document;
    QList<QSizeF> m_pageSizes;
    mutable std::mutex m_mutex;
};

} // namespace vellora::preview
