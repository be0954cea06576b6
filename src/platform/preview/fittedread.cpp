#include "platform/preview/fittedread.h"

namespace vellora::preview {

namespace {

QSize fitted(QSize size, int box, Enlarge enlarge)
{
    if (enlarge == Enlarge::No && size.width() <= box && size.height() <= box)
        return size;
    return size.scaled(box, box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

QImage readFitted(QImageReader &reader, int box, Enlarge enlarge)
{
    const QByteArray format = reader.format();
    const QSize stored = reader.size();
    // The box is square, so fitting the size before any EXIF turn gives the same scale.
    if ((format == "jpeg" || format == "svg" || format == "svgz") && stored.isValid())
        reader.setScaledSize(fitted(stored, box, enlarge));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const QSize size = fitted(image.size(), box, enlarge);
    if (image.size() == size)
        return image;
    // Smooth scaling is only exact on 32-bit pixels: palettes and one-bit images are widened.
    if (image.depth() != 32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace vellora::preview
