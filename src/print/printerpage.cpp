#include "print/printerpage.h"

#include "print/printerdocument.h"
#include "print/printeritem.h"

#include <algorithm>
#include <cmath>

PrinterPage::PrinterPage(const QSizeF &pageSize) : m_view(pageSize) {}

PrinterPage::ItemSpan PrinterPage::fillWithItems(ItemSpan items, const PrinterDocument &document,
                                                 qsizetype &layoutsToKeep)
{
    const QSizeF pageSize = m_view.frame().size();

    if (const PrinterContentView *header = document.headerView())
        m_view.addSubview(header->clone());
    if (const PrinterContentView *footer = document.footerView()) {
        auto copy = footer->clone();
        QRectF frame = copy->frame();
        frame.moveBottom(pageSize.height());
        copy->setFrame(frame);
        m_view.addSubview(std::move(copy));
    }

    const qreal bottomLimit = pageSize.height() - m_bottomMargin;
    qreal cursor = m_topMargin;
    bool pageHoldsItems = false;
    bool pageIsFull = false;
    for (std::size_t index = 0; index < items.size(); ++index) {
        PrinterItem &item = *items[index];
        if (item.pageBreakBefore) {
            item.pageBreakBefore = false;
            return items.subspan(index);
        }
        if (pageIsFull)
            return items.subspan(index);

        auto view = item.viewForWidth(pageSize.width());
        QRectF frame = view->frame();
        // Only the view is put on whole points; the cursor keeps the fractions.
        frame.moveTop(std::floor(cursor + item.topMargin));
        if (frame.bottom() > bottomLimit) {
            if (pageHoldsItems)
                return items.subspan(index);
            // Taller than an empty page: it gets a page of its own, cut off at the bottom limit,
            // so that the layout ends and no item is lost. A page break right after it is
            // honoured by the end of this page rather than by an empty one.
            frame.setBottom(std::max(frame.top(), bottomLimit));
            pageIsFull = true;
        }
        view->setFrame(frame);
        if (layoutsToKeep > 0)
            --layoutsToKeep;
        else
            view->releaseLayout();
        m_view.addSubview(std::move(view));
        pageHoldsItems = true;
        cursor += item.topMargin + frame.height();
    }
    return {};
}

void PrinterPage::substituteVariables(const QVariantMap &variables)
{
    for (const auto &view : m_view.subviews())
        view->substituteVariables(variables);
}

void PrinterPage::moveToThread(QThread *thread)
{
    for (const auto &view : m_view.subviews())
        view->moveToThread(thread);
}
