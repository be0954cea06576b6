#include "print/printerdocument.h"

#include "print/pdfrenderer.h"
#include "print/printeritem.h"

#include <QEventLoop>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Item views keep the text layout they were measured with, so that painting need not lay the text
// out again, up to this many per printout: a laid-out entry of a few lines holds some 20 KB, and
// the views of a long printout beyond this are laid out again when painted instead.
constexpr qsizetype maxKeptLayouts = 8000;

void handOver(PrintProgress *progress, double value)
{
    if (progress->thread() == QThread::currentThread())
        progress->setProgress(value);
    else
        QMetaObject::invokeMethod(
            progress, [progress, value] { progress->setProgress(value); }, Qt::BlockingQueuedConnection);
}

} // namespace

PrinterDocument::PrinterDocument(ItemList printerItems, int paperSize)
    : m_printerItems(std::move(printerItems)), m_pageSize(pageSizeForPaper(paperSize))
{}

PrinterDocument::~PrinterDocument() = default;

QSizeF PrinterDocument::pageSizeForPaper(int paperSize)
{
    return paperSize == 0 ? QSizeF(595, 842) : QSizeF(612, 792);
}

void PrinterDocument::setHeaderView(std::unique_ptr<PrinterContentView> view)
{
    m_headerView = std::move(view);
}

void PrinterDocument::setFooterView(std::unique_ptr<PrinterContentView> view)
{
    m_footerView = std::move(view);
}

void PrinterDocument::layout()
{
    if (m_layouted)
        return;
    buildPages();
    numberPages();
    m_layouted = true;
}

void PrinterDocument::buildPages()
{
    PrinterPage::ItemSpan remaining(m_printerItems);
    qsizetype layoutsToKeep = maxKeptLayouts;
    // Every page takes at least one item or clears one page break, so this ends.
    while (!remaining.empty()) {
        auto page = std::make_unique<PrinterPage>(m_pageSize);
        page->setTopMargin(m_topMargin);
        page->setBottomMargin(m_bottomMargin);
        remaining = page->fillWithItems(remaining, *this, layoutsToKeep);
        m_pages.push_back(std::move(page));
    }
}

void PrinterDocument::numberPages()
{
    const QString pageCount = QString::number(m_pages.size());
    for (std::size_t index = 0; index < m_pages.size(); ++index) {
        m_pages[index]->substituteVariables(
            {{u"pageCount"_s, pageCount}, {u"pageNumber"_s, QString::number(index + 1)}});
    }
}

void PrinterDocument::substituteVariables(const QVariantMap &variables)
{
    layout();
    for (const auto &page : m_pages)
        page->substituteVariables(variables);
}

QByteArray PrinterDocument::plainPDFDocument()
{
    return plainPDFDocument({});
}

QByteArray PrinterDocument::plainPDFDocument(const std::function<void(qsizetype renderedPages)> &pageRendered)
{
    layout();
    return renderPDF(m_pages, m_pageSize, pageRendered);
}

QByteArray PrinterDocument::PDFDocument()
{
    return PDFDocumentWithProgress(nullptr);
}

QByteArray PrinterDocument::PDFDocumentWithProgress(PrintProgress *progress)
{
    m_progress = progress;
    layout();

    const double start = progress ? progress->progress() : 0.0;
    const auto pageCount = qsizetype(m_pages.size());
    QThread *const callingThread = QThread::currentThread();
    QByteArray pdf;

    // The text documents go along to the rendering thread and come back when it is done, so that
    // a Qt object is only ever used by the thread it belongs to.
    std::unique_ptr<QThread> renderer(QThread::create([&] {
        pdf = renderPDF(m_pages, m_pageSize, [&](qsizetype renderedPages) {
            if (progress) {
                handOver(progress, renderedPages == pageCount
                                       ? 1.0
                                       : start + (1.0 - start) * double(renderedPages) / double(pageCount));
            }
        });
        moveToThread(callingThread);
    }));
    moveToThread(renderer.get());

    // An event loop rather than a plain wait: the progress object may live on this thread.
    QEventLoop loop;
    QObject::connect(renderer.get(), &QThread::finished, &loop, &QEventLoop::quit);
    renderer->start();
    loop.exec();
    renderer->wait();

    if (progress && pageCount == 0)
        handOver(progress, 1.0);
    return pdf;
}

void PrinterDocument::moveToThread(QThread *thread)
{
    for (const auto &page : m_pages)
        page->moveToThread(thread);
}
