#pragma once

#include <QtGlobal>

class QPaintDevice;

// Text is measured against a device of 72 dots per inch, the resolution the PDF is written at, so
// that one layout unit is one point and a font of n points is n units high on paper.
QPaintDevice *pointMetricsDevice();

// Qt reads lengths in text formats (margins, indents, tab stops) as pixels of the screen's logical
// resolution and scales them to the layout device; this gives the format length that comes out as
// the given number of points on paper, whatever the screen.
qreal textFormatLength(qreal points);
