#pragma once

#include "print/printercontentview.h"
#include "print/styledparagraphs.h"

#include <QColor>
#include <QSizeF>

#include <functional>
#include <memory>

class QTextDocument;

// Styled text in a box, used for text items, rules, headers and footers. The text is laid out at
// 72 dpi in the box's width less the horizontal inset on both sides and drawn below the vertical
// inset. QTextDocument makes no automatic substitutions, corrections or link detection, so the
// text is printed exactly as given.
//
// A printout has a view for every item, so a view that is not being worked on keeps its text as
// StyledParagraphs and builds its QTextDocument only to measure, edit or paint it.
class PrinterTextView final : public PrinterContentView
{
public:
    explicit PrinterTextView(const QRectF &frame);
    ~PrinterTextView() override;

    // The view's text; fill it through a QTextCursor. Its default font is "VodozIrev-Regular" at
    // 12 points, its default text colour black, and tab stops are 28 points apart. Lengths in its
    // formats are Qt's screen pixels: use textFormatLength() for points. The document stays until
    // releaseDocument().
    QTextDocument *document() const;
    // Replaces the text; the view holds it without a document.
    void setText(StyledParagraphs text);
    // Frees the document and keeps its text in the light form; a document holding more than that
    // form keeps (tables, lists) stays.
    void releaseDocument();

    QSizeF textInset() const { return m_textInset; }
    void setTextInset(const QSizeF &inset);

    // Invalid: no fill.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);

    void setFrame(const QRectF &frame) override;

    // Height of the laid-out text, the insets not included; builds the document.
    qreal usedTextHeight() const;

    void draw(QPainter &painter) const override;
    void substituteVariables(const QVariantMap &variables) override;
    // See the free function of the same name.
    void replaceText(const QString &placeholder, const QVariant &value);
    std::unique_ptr<PrinterContentView> clone() const override;
    void moveToThread(QThread *thread) override;
    void releaseLayout() override { releaseDocument(); }

private:
    PrinterTextView(const PrinterTextView &other);
    void updateTextWidth();
    std::unique_ptr<QTextDocument> newDocument() const;
    QTextDocument &liveDocument() const;
    void drawDocument(QPainter &painter, QTextDocument &document) const;
    // Edits the text through a document and leaves it in the form in which it was found.
    void editText(const std::function<void(QTextDocument &)> &edit);

    StyledParagraphs m_text; // the text while there is no document, or while the document holds it unedited
    mutable std::unique_ptr<QTextDocument> m_document;
    mutable bool m_documentHandedOut = false; // its text may differ from m_text
    QSizeF m_textInset;
    QColor m_backgroundColor;
};
