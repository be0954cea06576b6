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

PrinterTextView::PrinterTextView(const QRectF &frame)
    : PrinterContentView(frame), m_document(std::make_unique<QTextDocument>())
{
    measureInPoints(*m_document);
    m_document->setDefaultFont(fontWithName(u"VodozIrev-Regular"_s, 12).value_or(m_document->defaultFont()));
    QTextOption option = m_document->defaultTextOption();
    option.setTabStopDistance(textFormatLength(28));
    m_document->setDefaultTextOption(option);
    updateTextWidth();
}

PrinterTextView::PrinterTextView(const PrinterTextView &other)
    : PrinterContentView(other)
    , m_document(other.m_document->clone())
    , m_textInset(other.m_textInset)
    , m_backgroundColor(other.m_backgroundColor)
{
    measureInPoints(*m_document);
    updateTextWidth();
}

PrinterTextView::~PrinterTextView() = default;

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
    if (m_document->textWidth() != width)
        m_document->setTextWidth(width);
}

qreal PrinterTextView::usedTextHeight() const
{
    return m_document->documentLayout()->documentSize().height();
}

void PrinterTextView::draw(QPainter &painter) const
{
    const QRectF box(QPointF(0, 0), frame().size());
    if (m_backgroundColor.isValid())
        painter.fillRect(box, m_backgroundColor);

    painter.save();
    painter.translate(m_textInset.width(), m_textInset.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = box.translated(-m_textInset.width(), -m_textInset.height());
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
}

void PrinterTextView::substituteVariables(const QVariantMap &variables)
{
    ::substituteVariables(*m_document, variables);
    finishLayout();
}

void PrinterTextView::replaceText(const QString &placeholder, const QVariant &value)
{
    ::replaceText(*m_document, placeholder, value);
    finishLayout();
}

void PrinterTextView::finishLayout() const
{
    // Now rather than on a timer of the document's thread: by then the view may be painted on
    // another thread.
    static_cast<void>(m_document->documentLayout()->documentSize());
}

std::unique_ptr<PrinterContentView> PrinterTextView::clone() const
{
    return std::unique_ptr<PrinterContentView>(new PrinterTextView(*this));
}

void PrinterTextView::moveToThread(QThread *thread)
{
    m_document->moveToThread(thread);
}
