#pragma once

#include "print/printercontentview.h"

#include <QRectF>

#include <memory>
#include <vector>

// The surface of one page: draws nothing itself and hosts the page's views in the order in which
// they were placed.
class PrinterView final
{
public:
    explicit PrinterView(const QSizeF &size);

    QRectF frame() const { return m_frame; }

    void addSubview(std::unique_ptr<PrinterContentView> view);
    const std::vector<std::unique_ptr<PrinterContentView>> &subviews() const { return m_subviews; }

    // Each view painted at its frame and clipped to it.
    void draw(QPainter &painter) const;

private:
    QRectF m_frame;
    std::vector<std::unique_ptr<PrinterContentView>> m_subviews;
};
