#include "print/printeritem.h"

#include "print/printertextview.h"

PrinterItem::~PrinterItem() = default;

QRectF PrinterItem::boxForWidth(qreal pageWidth, qreal height) const
{
    return QRectF(leftMargin, 0, pageWidth - (leftMargin + rightMargin), height);
}

std::unique_ptr<PrinterContentView> PrinterItem::viewForWidth(qreal pageWidth) const
{
    auto view = std::make_unique<PrinterTextView>(boxForWidth(pageWidth, 1));
    view->setTextInset(QSizeF(horizontalInset, verticalInset));
    view->setBackgroundColor(backgroundColor);
    if (isHorizontalLineItem)
        return view;

    view->setText(attributedString);
    // The document laid out to measure the text is the one painted: laying it out again when
    // the page is drawn would double the cost of a long printout.
    view->setFrame(boxForWidth(pageWidth, view->usedTextHeight() + bottomMargin));
    return view;
}
