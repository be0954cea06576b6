/*
 * Keeps styled text as StyledParagraphs and, while it is being measured, edited or painted, also
 * as a QTextDocument built from it at the frame's width less the insets. A flag records that the
 * document was handed out and may differ from m_text; releaseDocument then turns it back into
 * StyledParagraphs where that form can hold it.
 */
#include "print/printertextview.h"

#include "print/placeholdersubstitution.h"
#include "print/pointmetricsdevice.h"
#include "print/printfonts.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Qt scales format lengths such as document margins from screen pixels to the device, so the
// margin stays 0 and the insets are applied when drawing, in points.
void measureInPoints(QTextDocument &document)
{
    document.documentLayout()->setPaintDevice(pointMetricsDevice());
    document.setUseDesignMetrics(true);
    document.setDocumentMargin(0);
    document.setUndoRedoEnabled(false);
}

} // namespace

PrinterTextView::PrinterTextView(const QRectF &frame) : PrinterContentView(frame) {}

PrinterTextView::PrinterTextView(const PrinterTextView &other)
    : PrinterContentView(other)
    , m_text(other.m_text)
    , m_textInset(other.m_textInset)
    , m_backgroundColor(other.m_backgroundColor)
{
    // A document nobody was handed holds just m_text, already copied, so the copy starts without
    // one.
    if (!other.m_document || !other.m_documentHandedOut)
        return;
    // Edited text the light form can hold is copied as StyledParagraphs; otherwise the document is
    // cloned and stays marked handed out.
    if (std::optional<StyledParagraphs> text = StyledParagraphs::fromDocument(*other.m_document)) {
        m_text = std::move(*text);
        return;
    }
    m_document.reset(other.m_document->clone());
    measureInPoints(*m_document);
    m_documentHandedOut = true;
    updateTextWidth();
}

PrinterTextView::~PrinterTextView() = default;

std::unique_ptr<QTextDocument> PrinterTextView::newDocument() const
{
    auto document = std::make_unique<QTextDocument>();
    measureInPoints(*document);
    // An unknown face name keeps the document's own default font.
    document->setDefaultFont(fontWithName(u"VodozIrev-Regular"_s, 12).value_or(document->defaultFont()));
    QTextOption option = document->defaultTextOption();
    option.setTabStopDistance(textFormatLength(28));
    document->setDefaultTextOption(option);
    // Never negative: a 10-point frame with 6-point insets gives max(0, 10 − 12) = 0.
    document->setTextWidth(std::max(0.0, frame().width() - 2 * m_textInset.width()));
    m_text.writeTo(*document);
    return document;
}

QTextDocument &PrinterTextView::liveDocument() const
{
    if (!m_document)
        m_document = newDocument();
    return *m_document;
}

QTextDocument *PrinterTextView::document() const
{
    // Whoever holds the pointer may change the text, so m_text no longer stands for it until
    // releaseDocument.
    m_documentHandedOut = true;
    return &liveDocument();
}

void PrinterTextView::setText(StyledParagraphs text)
{
    m_text = std::move(text);
    m_document.reset();
    m_documentHandedOut = false;
}

void PrinterTextView::releaseDocument()
{
    if (!m_document)
        return;
    // An untouched document is simply dropped, as m_text already holds its text; an edited one
    // whose contents the light form cannot hold stays.
    if (m_documentHandedOut) {
        std::optional<StyledParagraphs> text = StyledParagraphs::fromDocument(*m_document);
        if (!text)
            return;
        m_text = std::move(*text);
    }
    m_document.reset();
    m_documentHandedOut = false;
}

void PrinterTextView::setTextInset(const QSizeF &inset)
{
    m_textInset = inset;
    updateTextWidth();
}

void PrinterTextView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
}

void PrinterTextView::setFrame(const QRectF &frame)
{
    PrinterContentView::setFrame(frame);
    updateTextWidth();
}

void PrinterTextView::updateTextWidth()
{
    const qreal width = std::max(0.0, frame().width() - 2 * m_textInset.width());
    if (m_document && m_document->textWidth() != width)
        m_document->setTextWidth(width);
}

qreal PrinterTextView::usedTextHeight() const
{
    // Measured at the current width, so the frame and inset must be set first.
    return liveDocument().documentLayout()->documentSize().height();
}

void PrinterTextView::draw(QPainter &painter) const
{
    if (m_document) {
        drawDocument(painter, *m_document);
        return;
    }
    // After releaseLayout there is no document, so one is built from m_text for this painting
    // only.
    const std::unique_ptr<QTextDocument> document = newDocument();
    drawDocument(painter, *document);
}

void PrinterTextView::drawDocument(QPainter &painter, QTextDocument &document) const
{
    const QRectF box(QPointF(0, 0), frame().size());
    // The fill covers the whole frame, insets included, before the painter is moved by the inset.
    if (m_backgroundColor.isValid())
        painter.fillRect(box, m_backgroundColor);

    painter.save();
    painter.translate(m_textInset.width(), m_textInset.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    // Moved back by the inset, the clip still covers the frame's box in the translated
    // coordinates.
    context.clip = box.translated(-m_textInset.width(), -m_textInset.height());
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

void PrinterTextView::substituteVariables(const QVariantMap &variables)
{
    // Without a "<" no placeholder can match; most views hold none, and need no document for it.
    // The light form is the text as long as no one has been handed the document.
    if (!m_documentHandedOut && !m_text.contains(u'<'))
        return;
    editText([&](QTextDocument &document) { ::substituteVariables(document, variables); });
}

void PrinterTextView::replaceText(const QString &placeholder, const QVariant &value)
{
    editText([&](QTextDocument &document) { ::replaceText(document, placeholder, value); });
}

void PrinterTextView::editText(const std::function<void(QTextDocument &)> &edit)
{
    const bool wasLight = !m_document;
    // document() marks the document handed out, so releaseDocument keeps the edited text rather
    // than the old m_text.
    edit(*document());
    if (wasLight)
        releaseDocument();
    // Now rather than on a timer of the document's thread: by then the view may be painted on
    // another thread.
    if (m_document)
        static_cast<void>(m_document->documentLayout()->documentSize());
}

std::unique_ptr<PrinterContentView> PrinterTextView::clone() const
{
    return std::unique_ptr<PrinterContentView>(new PrinterTextView(*this));
}

void PrinterTextView::moveToThread(QThread *thread)
{
    // A view in the light form owns no Qt object and has nothing to move.
    if (m_document)
        m_document->moveToThread(thread);
}
