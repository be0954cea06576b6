#pragma once

#include "print/printercontentview.h"

#include <QColor>
#include <QSizeF>

#include <memory>

class QTextDocument;

// Styled text in a box, used for text items, rules, headers and footers. The text is laid out at
// 72 dpi in the box's width less the horizontal inset on both sides and drawn below the vertical
// inset. QTextDocument makes no automatic substitutions, corrections or link detection, so the
// text is printed exactly as given.
class PrinterTextView final : public PrinterContentView
{
public:
    explicit PrinterTextView(const QRectF &frame);
    ~PrinterTextView() override;

    // The view's text; fill it through a QTextCursor. Its default font is "VodozIrev-Regular" at
    // 12 points, its default text colour black, and tab stops are 28 points apart. Lengths in its
    // formats are Qt's screen pixels: use textFormatLength() for points.
    QTextDocument *document() const { return m_document.get(); }

    QSizeF textInset() const { return m_textInset; }
    void setTextInset(const QSizeF &inset);

    // Invalid: no fill.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);

    void setFrame(const QRectF &frame) override;

    // Height of the laid-out text, the insets not included.
    qreal usedTextHeight() const;

    void draw(QPainter &painter) const override;
    void substituteVariables(const QVariantMap &variables) override;
    // See the free function of the same name.
    void replaceText(const QString &placeholder, const QVariant &value);
    std::unique_ptr<PrinterContentView> clone() const override;
    void moveToThread(QThread *thread) override;

private:
    PrinterTextView(const PrinterTextView &other);
    void updateTextWidth();
    void finishLayout() const;

    std::unique_ptr<QTextDocument> m_document;
    QSizeF m_textInset;
    QColor m_backgroundColor;
};
