#pragma once

#include "print/styledparagraphs.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>

class PrinterTextView;

// The greys of the printouts, as the platform names them (white levels 1/3, 1/2 and 2/3).
QColor darkGreyColor();
QColor greyColor();
QColor lightGreyColor();

// Styled text for a print item or a footer, put together run by run.
class PrintText final
{
public:
    // Text from the archive or the user: printed as it stands, placeholders in it included.
    PrintText &append(const QString &text, const QFont &font, const QColor &color);
    // Text whose placeholders ("<pageNumber/>") the pages fill in.
    PrintText &appendTemplate(const QString &text, const QFont &font, const QColor &color);

    const StyledParagraphs &styledText() const { return m_text; }
    // A text view holding the text, for a header or footer template.
    std::unique_ptr<PrinterTextView> textView(const QRectF &frame) const;

private:
    void insert(const QString &text, const QFont &font, const QColor &color, bool literal);

    StyledParagraphs m_text;
};
