/*
 * Derives line sizes in bytes and paper sizes in points for a scanned page.
 */
#include "platform/scanner/scanpage.h"

qsizetype ScanPageFormat::bytesPerLine() const
{
    switch (format) {
    case ScanPixelFormat::Gray8:
        return width;
    case ScanPixelFormat::Rgb8:
        return qsizetype(width) * 3;
    case ScanPixelFormat::Mono:
        // Packs eight pixels to a byte, rounding up: 100 pixels take 13 bytes.
        return (qsizetype(width) + 7) / 8;
    }
    return width;
}

double ScanPageFormat::widthInPoints() const
{
    // A 2550-pixel line at 300 dpi is 612 points; without a resolution, each pixel counts as one
    // point.
    return resolution > 0 ? width * 72.0 / resolution : width;
}

double ScanPageFormat::heightInPoints() const
{
    return resolution > 0 ? height * 72.0 / resolution : height;
}
