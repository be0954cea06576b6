#pragma once

#include <QImage>
#include <QImageReader>

namespace vellora::preview {

enum class Enlarge { No, Yes };

// Reads the reader's image scaled to fit a square of `box` pixels, aspect kept; a smaller image
// keeps its size unless `enlarge` says otherwise. Null when the image cannot be read.
//
// JPEG decodes straight at a reduced scale and SVG renders at the size; every other format is
// decoded whole and scaled smoothly, because Qt's scaled decoding of PNG averages colours
// without weighting them by alpha and loses the palette of one-bit images.
QImage readFitted(QImageReader &reader, int box, Enlarge enlarge);

} // namespace vellora::preview
