/*
 * Multiplies each delay by a factor read once per process and rounds to the nearest millisecond:
 * 180 ms at factor 0.5 becomes 90 ms.
 */
#include "platform/system/delays.h"

#include <QString>

#include <cmath>

namespace {

double timeScale()
{
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("VELLORA_TIME_SCALE").toDouble(&ok);
        // Unparsable, infinite or negative values give 1; zero is accepted and makes every delay 0
        // ms.
        return ok && std::isfinite(value) && value >= 0.0 ? value : 1.0;
    }();
    return scale;
}

} // namespace

std::chrono::milliseconds scaledDelay(std::chrono::milliseconds delay)
{
    return std::chrono::milliseconds(std::llround(double(delay.count()) * timeScale()));
}
