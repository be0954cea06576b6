#include "platform/preview/imagethumbnail.h"

#include "platform/preview/fittedread.h"

#include <QImageReader>

#include <algorithm>

namespace vellora::preview {

namespace {

// Formats without scaled decoding (PNG among them) are decoded whole before scaling; this caps
// that at an 8192 × 8192 RGBA picture, so a huge or lying header fails fast instead of taking
// gigabytes.
constexpr int decodeLimitMiB = 256;

} // namespace

bool isReadableImageType(const QMimeType &type)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    return std::any_of(readable.cbegin(), readable.cend(),
                       [&type](const QByteArray &name) { return type.inherits(QString::fromLatin1(name)); });
}

QImage imageThumbnail(const QString &path, int pixelSize)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(decodeLimitMiB);
    return readFitted(reader, pixelSize, Enlarge::No);
}

} // namespace vellora::preview
