/*
 * Fills a QImage row by row from scanner lines. The image format follows the page's pixel format,
 * and each line's bytes are copied as they come; endPage checks that every row arrived.
 */
#include "platform/scanner/scanimagesink.h"

#include <cstring>

bool ScanImageSink::beginPage(const ScanPageFormat &format)
{
    switch (format.format) {
    case ScanPixelFormat::Gray8:
        m_image = QImage(format.width, format.height, QImage::Format_Grayscale8);
        break;
    case ScanPixelFormat::Rgb8:
        m_image = QImage(format.width, format.height, QImage::Format_RGB888);
        break;
    case ScanPixelFormat::Mono:
        m_image = QImage(format.width, format.height, QImage::Format_Mono);
        // Index 0 is white and index 1 is black, matching the scanner's bits, where 1 means black.
        m_image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        break;
    }
    if (m_image.isNull())
        return false;
    if (format.resolution > 0) {
        // Converts dots per inch to dots per metre: 300 dpi divided by 0.0254 rounds to 11811.
        const int dotsPerMetre = qRound(format.resolution / 0.0254);
        m_image.setDotsPerMeterX(dotsPerMetre);
        m_image.setDotsPerMeterY(dotsPerMetre);
    }
    m_row = 0;
    m_bytesPerLine = format.bytesPerLine();
    return true;
}

bool ScanImageSink::writeLine(const uchar *line)
{
    // Rejects any line beyond the page's height instead of writing past the image.
    if (m_row >= m_image.height())
        return false;
    std::memcpy(m_image.scanLine(m_row++), line, size_t(m_bytesPerLine));
    return true;
}
