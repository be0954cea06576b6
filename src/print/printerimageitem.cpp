/*
 * Makes an image view as wide as the page less the margins and as tall as the image.
 */
#include "print/printerimageitem.h"

#include "print/printerimageview.h"

std::unique_ptr<PrinterContentView> PrinterImageItem::viewForWidth(qreal pageWidth) const
{
    return std::make_unique<PrinterImageView>(boxForWidth(pageWidth, image.deviceIndependentSize().height()),
                                              image);
}
