#pragma once

#include "print/printeritem.h"

#include <QImage>

// An item that shows an image at its own height instead of text; the text fields are not used.
class PrinterImageItem final : public PrinterItem
{
public:
    QImage image;

    std::unique_ptr<PrinterContentView> viewForWidth(qreal pageWidth) const override;
};
