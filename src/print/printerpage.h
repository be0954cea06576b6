#pragma once

#include "print/printerview.h"

#include <QVariantMap>

#include <memory>
#include <span>

class PrinterDocument;
class PrinterItem;
class QThread;

// One page of a printout: its surface with the header and footer copies and the item views.
class PrinterPage final
{
public:
    using ItemSpan = std::span<const std::shared_ptr<PrinterItem>>;

    explicit PrinterPage(const QSizeF &pageSize);

    const PrinterView &view() const { return m_view; }

    // y at which the first item's space begins.
    qreal topMargin() const { return m_topMargin; }
    void setTopMargin(qreal margin) { m_topMargin = margin; }
    // Distance from the bottom edge that items must not enter.
    qreal bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(qreal margin) { m_bottomMargin = margin; }

    // Places the document's header and footer and then as many of the items as fit; returns the
    // items that start a later page (empty when all were placed). The first `layoutsToKeep` item
    // views keep the layout they were measured with, for painting; the count goes down by them.
    ItemSpan fillWithItems(ItemSpan items, const PrinterDocument &document, qsizetype &layoutsToKeep);

    // Hands the variables to every view placed directly on the page, in placement order.
    void substituteVariables(const QVariantMap &variables);

    void draw(QPainter &painter) const { m_view.draw(painter); }
    void moveToThread(QThread *thread);

private:
    PrinterView m_view;
    qreal m_topMargin = 0;
    qreal m_bottomMargin = 0;
};
