#pragma once

#include <QtGlobal>

// The pixels of a scanned page as they leave the scanner library: 8-bit grey, 8-bit RGB, or
// packed bits (most significant first) where 1 is black.
enum class ScanPixelFormat { Gray8, Rgb8, Mono };

struct ScanPageFormat
{
    int width = 0;
    int height = 0;
    ScanPixelFormat format = ScanPixelFormat::Gray8;
    int resolution = 0;

    qsizetype bytesPerLine() const;
    // The page on paper, in PostScript points.
    double widthInPoints() const;
    double heightInPoints() const;
};

// Receives pages line by line, from top to bottom, so that a page never needs to be held whole.
class ScanPageSink
{
public:
    virtual ~ScanPageSink() = default;
    virtual bool beginPage(const ScanPageFormat &format) = 0;
    virtual bool writeLine(const uchar *line) = 0;
    virtual bool endPage() = 0;
};
