#pragma once

#include <QByteArray>
#include <QMimeType>

namespace vellora::preview {

// PNG bytes of the icon of files of `type` on a transparent square of `pixelSize` pixels: the
// icon theme's icon for the type, else for its generic kind, else "defaultFileIcon".
QByteArray mimeIconPng(const QMimeType &type, int pixelSize);

} // namespace vellora::preview
