#pragma once

class QPaintDevice;

// Text is measured against a device of 72 dots per inch, the resolution the PDF is written at, so
// that one layout unit is one point and a font of n points is n units high on paper.
QPaintDevice *pointMetricsDevice();
