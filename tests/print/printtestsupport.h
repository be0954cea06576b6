#pragma once

#include "print/printerimageitem.h"
#include "print/printeritem.h"
#include "print/styledparagraphs.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QTextCharFormat>

#include <memory>

// Styled text in one font and colour.
inline StyledParagraphs styledText(const QString &text, const QFont &font, const QColor &color = Qt::black)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    StyledParagraphs styled;
    styled.append(text, format);
    return styled;
}

inline std::shared_ptr<PrinterItem> textItem(const StyledParagraphs &text, qreal leftMargin = 72,
                                             qreal rightMargin = 40)
{
    auto item = std::make_shared<PrinterItem>();
    item->attributedString = text;
    item->leftMargin = leftMargin;
    item->rightMargin = rightMargin;
    return item;
}

// An image item exactly `height` points high (in tenths of a point): an image of 286 pixels at a
// device pixel ratio of 10 is 28.6 points high.
inline std::shared_ptr<PrinterImageItem> blockItem(qreal height, qreal topMargin = 0,
                                                   bool pageBreakBefore = false)
{
    constexpr int pixelsPerPoint = 10;
    auto item = std::make_shared<PrinterImageItem>();
    item->image = QImage(4, qRound(height * pixelsPerPoint), QImage::Format_RGB32);
    item->image.fill(Qt::darkGray);
    item->image.setDevicePixelRatio(pixelsPerPoint);
    item->leftMargin = 72;
    item->rightMargin = 40;
    item->topMargin = topMargin;
    item->pageBreakBefore = pageBreakBefore;
    return item;
}
