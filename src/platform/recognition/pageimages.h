#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

namespace vellora::recognition {

// A page to read: its picture, or the text it already carries (a PDF page with a text layer).
struct Page
{
    QImage image;
    QString text;
};

// Pages are decoded one at a time and never larger than this, whatever size a file claims:
// a 48-megapixel photo fits, a claimed 100,000 × 100,000 pixels does not.
inline constexpr qint64 MaxPagePixels = 50'000'000;

// PDF pages without text are rendered at this resolution.
inline constexpr int PdfDpi = 300;

// Hands the pages of the file's bytes to `take` one after another: every frame of a TIFF, the
// one picture of other image formats Qt reads, every page of a PDF (rendered at PdfDpi, lower
// for a page so large that it would exceed MaxPagePixels). Stops when `take` answers false.
// False and the reason when the bytes hold no readable pages: damaged, truncated before the
// first page, locked by a password, or an image larger than MaxPagePixels.
[[nodiscard]] bool forEachPage(const QByteArray &bytes, const QString &extension,
                               const std::function<bool(const Page &)> &take, QString *errorString);

} // namespace vellora::recognition
