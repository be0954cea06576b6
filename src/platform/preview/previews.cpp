#include "platform/preview/previews.h"

#include "platform/preview/applicationimages.h"
#include "platform/preview/imageencoding.h"
#include "platform/preview/imagethumbnail.h"
#include "platform/preview/mimeicon.h"
#include "platform/preview/pdfthumbnail.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace vellora::preview {

namespace {

constexpr int boxPoints = 256;
constexpr qreal maxDevicePixelRatio = 4;
constexpr int errorJpegQuality = 50;
// Beyond this the file is not opened for its content: its type's icon stands for it.
constexpr qint64 maxThumbnailFileSize = qint64(4) << 30;

int boxPixels(qreal devicePixelRatio)
{
    const qreal ratio =
        std::isfinite(devicePixelRatio) ? std::clamp(devicePixelRatio, 1.0, maxDevicePixelRatio) : 1.0;
    return int(std::lround(boxPoints * ratio));
}

QByteArray errorJpeg(int pixelSize)
{
    return progressiveJpegBytes(applicationImage(u"Error", pixelSize), errorJpegQuality);
}

// The thumbnail service: nullopt when it has nothing for the file, a null image when the
// content was read but gave no bitmap.
std::optional<QImage> thumbnail(const QFileInfo &file, const QMimeType &type, int pixelSize)
{
    // Only regular files: reading a FIFO or a device would block or never end.
    if (!file.isFile() || file.size() > maxThumbnailFileSize)
        return std::nullopt;
    if (type.inherits(u"application/pdf"_s))
        return pdfFirstPage(file.filePath(), pixelSize);
    if (isReadableImageType(type)) {
        const QImage image = imageThumbnail(file.filePath(), pixelSize);
        if (!image.isNull())
            return image;
    }
    return std::nullopt;
}

} // namespace

QByteArray quickLookFromURL(const QString &path, qreal devicePixelRatio)
{
    return quickLookFromURL(path, QMimeDatabase().mimeTypeForFile(path), devicePixelRatio);
}

QByteArray quickLookFromURL(const QString &path, const QMimeType &type, qreal devicePixelRatio)
{
    const int pixelSize = boxPixels(devicePixelRatio);
    const QFileInfo file(path);
    if (!file.exists())
        return errorJpeg(pixelSize);
    if (const std::optional<QImage> picture = thumbnail(file, type, pixelSize)) {
        const QByteArray png = pngBytes(*picture);
        return !png.isEmpty() ? png : pngBytes(applicationImage(u"attachment_table_Template", pixelSize));
    }
    return mimeIconPng(type, pixelSize);
}

QByteArray fileIconFromURL(const QString &path, qreal devicePixelRatio)
{
    return fileIconFromURL(path, QMimeDatabase().mimeTypeForFile(path), devicePixelRatio);
}

QByteArray fileIconFromURL(const QString &path, const QMimeType &type, qreal devicePixelRatio)
{
    const int pixelSize = boxPixels(devicePixelRatio);
    if (!QFileInfo::exists(path))
        return errorJpeg(pixelSize);
    return mimeIconPng(type, pixelSize);
}

} // namespace vellora::preview
