/*
 * Reads an icon file scaled to fit a square of pixelSize pixels, enlarging small images. It
 * centres any non-square result on a transparent square.
 */
#include "platform/preview/iconimage.h"

#include "platform/preview/fittedread.h"

#include <QImageReader>
#include <QPainter>

namespace vellora::preview {

QImage readIconImage(const QString &file, int pixelSize)
{
    QImageReader reader(file);
    const QImage image = readFitted(reader, pixelSize, Enlarge::Yes);
    if (image.isNull() || image.width() == image.height())
        return image;

    // Example: a 32×16 result in a 32-pixel square is drawn at (0, 8). When the margin is odd, the
    // extra pixel falls on the right or bottom.
    QImage square(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((pixelSize - image.width()) / 2, (pixelSize - image.height()) / 2, image);
    painter.end();
    return square;
}

} // namespace vellora::preview
