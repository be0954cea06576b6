#pragma once

#include "print/styledparagraphs.h"

#include <QColor>

#include <memory>

class PrinterContentView;

// One block of a printout: styled text or a horizontal rule, with its margins in points. Items
// are laid out top to bottom and never split across pages. The layout clears pageBreakBefore when
// it honours it, so an item list serves one document only.
class PrinterItem
{
public:
    PrinterItem() = default;
    virtual ~PrinterItem();

    bool pageBreakBefore = false;
    bool isHorizontalLineItem = false;
    StyledParagraphs attributedString; // empty: no text
    qreal leftMargin = 0;              // from the page's left edge to the box
    qreal rightMargin = 0;             // from the box to the page's right edge
    qreal topMargin = 0;               // space above the box
    qreal bottomMargin = 0;            // space below the text, inside the box
    qreal horizontalInset = 0;         // text inset inside the box, left and right
    qreal verticalInset = 0;           // text inset inside the box, top (the box does not grow)
    QColor backgroundColor;            // fill of the box, colour of a rule; invalid: none

    // A new view for the item on a page of the given width: placed horizontally, at y = 0, with
    // its final height.
    virtual std::unique_ptr<PrinterContentView> viewForWidth(qreal pageWidth) const;

protected:
    PrinterItem(const PrinterItem &) = default;
    PrinterItem &operator=(const PrinterItem &) = default;

    QRectF boxForWidth(qreal pageWidth, qreal height) const;
};
