#pragma once

#include <QRectF>
#include <QVariantMap>

#include <memory>

class QPainter;
class QThread;

// A view placed on a page: a text block, a rule, an image, a header or a footer. Frames are in
// points, relative to the page's top-left corner, y growing downwards.
class PrinterContentView
{
public:
    explicit PrinterContentView(const QRectF &frame);
    virtual ~PrinterContentView();

    QRectF frame() const { return m_frame; }
    virtual void setFrame(const QRectF &frame);

    // Paints in the view's own coordinates (origin at the frame's top-left corner); the page clips
    // the painting to the frame.
    virtual void draw(QPainter &painter) const = 0;

    // Fills in the placeholders of the dictionary's entries; views without text ignore it.
    virtual void substituteVariables(const QVariantMap &variables);

    // An independent deep copy: every page gets its own header and footer.
    virtual std::unique_ptr<PrinterContentView> clone() const = 0;

    // Views that own Qt objects hand them to the thread that paints them.
    virtual void moveToThread(QThread *thread);

    // Lets go of what the view keeps only to paint faster (a laid-out text); painting builds it
    // again.
    virtual void releaseLayout();

protected:
    PrinterContentView(const PrinterContentView &) = default;
    PrinterContentView &operator=(const PrinterContentView &) = default;

private:
    QRectF m_frame;
};
