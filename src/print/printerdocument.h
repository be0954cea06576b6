#pragma once

#include "print/printercontentview.h"
#include "print/printerpage.h"
#include "print/printprogress.h"

#include <QByteArray>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class PrinterItem;

// A printout: cuts an ordered list of items into pages of one paper size, repeats the header and
// footer on every page, numbers the pages and renders them as a vector PDF.
//
// Usage: build the items in reading order, make the document, set the margins and the footer (a
// PrinterTextView holding "<pageNumber/>" and "<pageCount/>"), then ask for the PDF. The layout
// happens once, inside the first call that needs it.
class PrinterDocument final
{
public:
    using ItemList = std::vector<std::shared_ptr<PrinterItem>>;

    // Paper flag 0: A4 (595 × 842 points); any other value: US Letter (612 × 792 points).
    PrinterDocument(ItemList printerItems, int paperSize);
    ~PrinterDocument();
    Q_DISABLE_COPY_MOVE(PrinterDocument)

    static QSizeF pageSizeForPaper(int paperSize);

    QSizeF pageSize() const { return m_pageSize; }
    const ItemList &printerItems() const { return m_printerItems; }

    // Page margins in points, copied to every page.
    qreal topMargin() const { return m_topMargin; }
    void setTopMargin(qreal margin) { m_topMargin = margin; }
    qreal bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(qreal margin) { m_bottomMargin = margin; }

    // Templates that every page gets a deep copy of; the footer copy sits on the page's bottom edge.
    const PrinterContentView *headerView() const { return m_headerView.get(); }
    void setHeaderView(std::unique_ptr<PrinterContentView> view);
    const PrinterContentView *footerView() const { return m_footerView.get(); }
    void setFooterView(std::unique_ptr<PrinterContentView> view);

    PrintProgress *progress() const { return m_progress; }

    bool layouted() const { return m_layouted; }
    const std::vector<std::unique_ptr<PrinterPage>> &pages() const { return m_pages; }

    // Builds and numbers the pages unless that has been done already.
    void layout();

    // Lays out if needed, then hands the variables to every page in order.
    void substituteVariables(const QVariantMap &variables);

    // Lays out if needed and renders every page on the calling thread; no pages give a PDF
    // without pages.
    [[nodiscard]] QByteArray plainPDFDocument();
    // The same, calling `pageRendered` with the number of pages done after each page.
    [[nodiscard]] QByteArray
    plainPDFDocument(const std::function<void(qsizetype renderedPages)> &pageRendered);

    // The same, rendered on a worker thread while the calling thread keeps handling its events.
    // After each page the progress (which the renderer raises from its current value up to 1.0)
    // is set on the progress object's thread, and the renderer waits until it has been set. The
    // caller must not block the progress object's thread meanwhile.
    [[nodiscard]] QByteArray PDFDocumentWithProgress(PrintProgress *progress);
    [[nodiscard]] QByteArray PDFDocument();

private:
    void buildPages();
    void numberPages();
    void moveToThread(QThread *thread);

    ItemList m_printerItems;
    QSizeF m_pageSize;
    qreal m_topMargin = 0;
    qreal m_bottomMargin = 0;
    std::unique_ptr<PrinterContentView> m_headerView;
    std::unique_ptr<PrinterContentView> m_footerView;
    QPointer<PrintProgress> m_progress;
    bool m_layouted = false;
    std::vector<std::unique_ptr<PrinterPage>> m_pages;
};
