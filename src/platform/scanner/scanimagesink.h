#pragma once

#include "platform/scanner/scanpage.h"

#include <QImage>

// Collects a scanned page into an image, for a preview; keeps the last page.
class ScanImageSink final : public ScanPageSink
{
public:
    bool beginPage(const ScanPageFormat &format) override;
    bool writeLine(const uchar *line) override;
    bool endPage() override { return m_row == m_image.height(); }

    QImage image() const { return m_image; }

private:
    QImage m_image;
    int m_row = 0;
    qsizetype m_bytesPerLine = 0;
};
