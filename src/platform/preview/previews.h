#pragma once

#include <QByteArray>
#include <QMimeType>
#include <QString>

// The pictures stored beside an archived file: its preview and its icon, each for a box of
// 256 × 256 points at the screen's device-pixel ratio (clamped to 1…4, so that a bogus ratio
// cannot ask for gigapixel images). A file that is not there gives the "Error" image as a
// progressive JPEG; everything else is PNG.
namespace vellora::preview {

// The preview: a PDF's first page, a picture's own image (EXIF orientation applied), scaled
// down so that its long side fits the box, aspect kept and never enlarged; the icon of the
// file's type when the file has no such content or it cannot be read; the
// "attachment_table_Template" image when the content was read but yields no bitmap.
QByteArray quickLookFromURL(const QString &path, qreal devicePixelRatio);
// The same for a file whose type is known already: an import looks at each file's content once.
QByteArray quickLookFromURL(const QString &path, const QMimeType &type, qreal devicePixelRatio);

// The icon of the file's type from the icon theme, on a transparent square filling the box.
QByteArray fileIconFromURL(const QString &path, qreal devicePixelRatio);
QByteArray fileIconFromURL(const QString &path, const QMimeType &type, qreal devicePixelRatio);

} // namespace vellora::preview
