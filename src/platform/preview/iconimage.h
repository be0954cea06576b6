#pragma once

#include <QImage>
#include <QString>

namespace vellora::preview {

// The picture in an icon file (PNG, or SVG rendered at the size), scaled to fit a square of
// `pixelSize` pixels and centred on it with transparent margins; null when it cannot be read.
QImage readIconImage(const QString &file, int pixelSize);

} // namespace vellora::preview
