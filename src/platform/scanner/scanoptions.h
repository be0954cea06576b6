#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QStringView>

// What an open device offers, read from its own options. Empty lists mean the device has no such
// option; the scan then leaves the device's own setting alone.
struct ScannerOptions
{
    QString device;
    QList<int> resolutions;
    int resolution = 0;
    QStringList modes;
    QString mode;
    QList<int> depths;
    int depth = 0;
    QStringList sources;
    QString source;
    // The largest scan area in millimetres; empty when the device cannot set its area.
    QSizeF maximumArea;
};

// What to scan. Zero and empty values keep the device's own setting.
struct ScanSettings
{
    QString device;
    int resolution = 0;
    QString mode;
    int depth = 0;
    QString source;
    // Millimetres from the top-left corner; empty scans the device's whole area.
    QSizeF area;
};

// Whether pages keep coming from this source until it runs empty (a feeder), rather than one
// page lying on the glass. Backends name their sources freely.
bool isFeederSource(QStringView source);

// The resolutions to offer between `minimum` and `maximum` dpi: the usual steps within the range,
// and the limits themselves when no step fits.
QList<int> resolutionsInRange(int minimum, int maximum);
