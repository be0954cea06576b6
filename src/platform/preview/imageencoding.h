#pragma once

#include <QByteArray>
#include <QImage>

namespace vellora::preview {

// PNG bytes of the image; empty when it cannot be encoded (a null image included).
QByteArray pngBytes(const QImage &image);

// Progressive JPEG bytes of the image at `quality` (0…100), transparent parts on white;
// empty when it cannot be encoded.
QByteArray progressiveJpegBytes(const QImage &image, int quality);

} // namespace vellora::preview
