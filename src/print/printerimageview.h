#pragma once

#include "print/printercontentview.h"

#include <QImage>

// An image at the top-left corner of its box, without a frame, scaled down proportionally when it
// is larger than the box and never scaled up. One image pixel (at the image's device pixel ratio)
// is one point.
class PrinterImageView final : public PrinterContentView
{
public:
    PrinterImageView(const QRectF &frame, const QImage &image);

    QImage image() const { return m_image; }

    void draw(QPainter &painter) const override;
    std::unique_ptr<PrinterContentView> clone() const override;

private:
    QImage m_image;
};
