/*
 * Stores the frame as given; substitution, thread hand-over and layout release do nothing unless a
 * subclass overrides them.
 */
#include "print/printercontentview.h"

PrinterContentView::PrinterContentView(const QRectF &frame) : m_frame(frame) {}

PrinterContentView::~PrinterContentView() = default;

void PrinterContentView::setFrame(const QRectF &frame)
{
    m_frame = frame;
}

void PrinterContentView::substituteVariables(const QVariantMap &) {}

void PrinterContentView::moveToThread(QThread *) {}

void PrinterContentView::releaseLayout() {}
