#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace vellora::preview {

// The first page of the PDF at `path`, rendered so that its long side is `pixelSize` pixels.
// nullopt when the file does not open as a PDF (broken, encrypted with a password, no pages);
// a null image when the page is there but renders to no bitmap.
std::optional<QImage> pdfFirstPage(const QString &path, int pixelSize);

} // namespace vellora::preview
