/*
 * Provides a paint device that reports 72 dpi, so text layouts measure in points. It also provides
 * a factor for turning points into the length units of text formats. The device is never painted
 * on: paintEngine returns null, and it only answers metric queries.
 */
#include "print/pointmetricsdevice.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextDocument>

#include <climits>

namespace {

class PointMetricsDevice final : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    // At 72 dpi, one device pixel is one point, so a document laid out against this device reports
    // its sizes in points.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmWidth:
        case PdmHeight:
            return 14400; // 200 inches: larger than any page
        case PdmWidthMM:
        case PdmHeightMM:
            // 5080 millimetres is the same 200 inches: 200 times 25.4.
            return 5080;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // With a pixel ratio of 1, the scaled ratio is just the scale constant itself.
            return int(devicePixelRatioFScale());
        }
        // Any other metric falls back to the base class.
        return QPaintDevice::metric(metric);
    }
};

} // namespace

QPaintDevice *pointMetricsDevice()
{
    // Stateless, so one instance serves every document on every thread.
    static PointMetricsDevice device;
    return &device;
}

// Converts a length in points into the unit that text formats such as margins and indents are
// given in, using one factor measured once and cached.
qreal textFormatLength(qreal points)
{
    // Measured rather than computed, so that it is exactly the scale the layout applies.
    static const qreal formatLengthPerPoint = [] {
        constexpr qreal margin = 1000;
        QTextDocument probe;
        probe.documentLayout()->setPaintDevice(pointMetricsDevice());
        probe.setDocumentMargin(margin);
        // The probe sets a 1000-unit margin and reads where the layout puts the first block. If
        // the top lands at 750 points, the factor is 1000/750, and 12 points become 16 format
        // units.
        return margin / probe.documentLayout()->blockBoundingRect(probe.firstBlock()).top();
    }();
    return points * formatLengthPerPoint;
}
