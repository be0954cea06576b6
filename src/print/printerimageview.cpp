/*
 * Paints the stored image at the frame's top-left corner; clone copies the frame and the image.
 */
#include "print/printerimageview.h"

#include <QPainter>

PrinterImageView::PrinterImageView(const QRectF &frame, const QImage &image)
    : PrinterContentView(frame), m_image(image)
{}

void PrinterImageView::draw(QPainter &painter) const
{
    const QSizeF box = frame().size();
    if (m_image.isNull() || box.isEmpty())
        return;
    QSizeF size = m_image.deviceIndependentSize();
    // Scaled only when too big: a 300 × 100 image in a 150 × 200 box becomes 150 × 50.
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box, Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(0, 0), size), m_image);
}

std::unique_ptr<PrinterContentView> PrinterImageView::clone() const
{
    return std::make_unique<PrinterImageView>(frame(), m_image);
}
