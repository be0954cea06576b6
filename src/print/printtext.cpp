/*
 * Builds print text run by run: each append turns a text, font and colour into one character
 * format and adds the run to the held paragraphs. Runs from append carry the literal-text
 * property, so their placeholders print as they stand; runs from appendTemplate lack it and stay
 * open to substitution. textView hands the finished paragraphs to a new view for a given frame.
 */
#include "print/printtext.h"

#include "print/placeholdersubstitution.h"
#include "print/printertextview.h"

#include <QTextCharFormat>

QColor darkGreyColor()
{
    // Equal red, green and blue fractions give a neutral grey; 1/3 is darker than greyColor's 1/2,
    // and 2/3 is lighter.
    return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
}

QColor greyColor()
{
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}

QColor lightGreyColor()
{
    return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
}

PrintText &PrintText::append(const QString &text, const QFont &font, const QColor &color)
{
    insert(text, font, color, true);
    return *this;
}

PrintText &PrintText::appendTemplate(const QString &text, const QFont &font, const QColor &color)
{
    insert(text, font, color, false);
    return *this;
}

void PrintText::insert(const QString &text, const QFont &font, const QColor &color, bool literal)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    // Only append sets the property; without it, appendTemplate's runs keep placeholders such as
    // "<pageNumber/>" for the pages to fill in.
    if (literal)
        format.setProperty(literalTextProperty, true);
    // A line feed becomes a paragraph that takes this format, so an empty line has the height of
    // this run's font.
    m_text.append(text, format);
}

std::unique_ptr<PrinterTextView> PrintText::textView(const QRectF &frame) const
{
    // The view is built for the frame before the text is set; the caller owns the returned view.
    auto view = std::make_unique<PrinterTextView>(frame);
    view->setText(m_text);
    return view;
}
