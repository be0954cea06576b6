/*
 * Turns images into PNG or progressive JPEG bytes held in memory. Both public functions write
 * through one helper that feeds a QImageWriter over a QBuffer, and the JPEG path first flattens
 * the picture onto white.
 */
#include "platform/preview/imageencoding.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace vellora::preview {

namespace {

QByteArray encode(const QImage &image, const char *format, int quality, bool progressive)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    // A failed write returns an empty array, never partial bytes, so callers only need isEmpty()
    // to detect failure.
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

QByteArray pngBytes(const QImage &image)
{
    return encode(image, "png", -1, false);
}

QByteArray progressiveJpegBytes(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    // JPEG has no alpha channel: dropping it would turn transparent parts black.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return encode(flat, "jpeg", quality, true);
}

} // namespace vellora::preview
