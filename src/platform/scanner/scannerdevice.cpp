/*
 * Builds a readable device label and drops camera-like devices, using a case-insensitive substring
 * test on the type.
 */
#include "platform/scanner/scannerdevice.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString ScannerDevice::displayName() const
{
    const QString label = u"%1 %2"_s.arg(vendor, model).trimmed();
    // With no vendor or model the label trims to empty and the bare name is shown; otherwise
    // vendor V, model M and name n give "V M (n)".
    return label.isEmpty() ? name : u"%1 (%2)"_s.arg(label, name);
}

bool isScannerDeviceType(QStringView type)
{
    return !type.contains(u"camera", Qt::CaseInsensitive) && !type.contains(u"webcam", Qt::CaseInsensitive);
}

QList<ScannerDevice> scannersAmong(const QList<ScannerDevice> &devices)
{
    QList<ScannerDevice> scanners;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(scanners),
                 [](const ScannerDevice &device) { return isScannerDeviceType(device.type); });
    return scanners;
}
