/*
 * Helpers for presenting device options: a keyword test that spots feeder sources, and the common
 * resolutions clipped to a device's range.
 */
#include "platform/scanner/scanoptions.h"

#include <array>

bool isFeederSource(QStringView source)
{
    for (QStringView word :
         {QStringView(u"feeder"), QStringView(u"ADF"), QStringView(u"automatic"), QStringView(u"duplex")}) {
        if (source.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QList<int> resolutionsInRange(int minimum, int maximum)
{
    constexpr std::array steps = {50, 75, 100, 150, 200, 300, 400, 600, 1200, 2400};
    QList<int> offered;
    for (int step : steps) {
        if (step >= minimum && step <= maximum)
            offered.append(step);
    }
    // For a range of 30 to 40, no step fits and the result is [30, 40]. For a range of 0 to 40, it
    // stays empty.
    if (offered.isEmpty() && minimum > 0) {
        offered.append(minimum);
        if (maximum > minimum)
            offered.append(maximum);
    }
    return offered;
}
