#include "print/pointmetricsdevice.h"

#include <QPaintDevice>

#include <climits>

namespace {

class PointMetricsDevice final : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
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
            return 5080;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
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
