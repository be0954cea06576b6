#pragma once

#include <QImage>
#include <QMimeType>
#include <QString>

namespace vellora::preview {

// Whether Qt has a reader for pictures of this type.
bool isReadableImageType(const QMimeType &type);

// The picture in the image file at `path`, EXIF orientation applied, scaled down to fit a
// square of `pixelSize` pixels (never enlarged); null when it cannot be decoded, or not
// without more memory than a preview may take.
QImage imageThumbnail(const QString &path, int pixelSize);

} // namespace vellora::preview
