/*
 * Holds a page's views in placement order and paints each in turn.
 */
#include "print/printerview.h"

#include <QPainter>

PrinterView::PrinterView(const QSizeF &size) : m_frame(QPointF(0, 0), size) {}

void PrinterView::addSubview(std::unique_ptr<PrinterContentView> view)
{
    m_subviews.push_back(std::move(view));
}

void PrinterView::draw(QPainter &painter) const
{
    for (const auto &view : m_subviews) {
        const QRectF frame = view->frame();
        // Save and restore keep one view's translation and clip from reaching the next view.
        painter.save();
        painter.translate(frame.topLeft());
        painter.setClipRect(QRectF(QPointF(0, 0), frame.size()));
        view->draw(painter);
        painter.restore();
    }
}
