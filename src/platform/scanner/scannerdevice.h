#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A device as the scanner library lists it: `name` opens it, the rest is for people.
struct ScannerDevice
{
    QString name;
    QString vendor;
    QString model;
    QString type;

    QString displayName() const;
    friend bool operator==(const ScannerDevice &, const ScannerDevice &) = default;
};

// Whether a device of this type scans paper. Cameras share the library with scanners but are no
// scanners; unknown types are offered, since backends name their scanners freely.
bool isScannerDeviceType(QStringView type);

// Only the devices that scan paper, in the library's order.
QList<ScannerDevice> scannersAmong(const QList<ScannerDevice> &devices);
