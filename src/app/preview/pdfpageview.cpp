/*
 * Shows every page of a PDF stacked vertically with pageGap around each page, centred horizontally
 * in a scroll area. layoutPages turns each page's size in points, times pixelsPerPoint, into page
 * tops and a contents size; pageRect and visiblePages combine these with the scroll bars.
 * requestVisiblePages publishes the visible set and scale to the shared Wanted under its mutex. It
 * then queues a job on a one-thread pool for each visible page not already held at that scale or
 * in flight. The worker skips jobs no longer wanted and posts each picture back to pageDone on the
 * view's thread, which stores it and trims m_rendered to keptPages. Zooming, scrolling and
 * resizing each re-lay out or re-request, and paintEvent fills white page rects and draws any held
 * picture scaled into them.
 */
#include "app/preview/pdfpageview.h"

#include "platform/preview/pdfpages.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using vellora::preview::PdfPages;

namespace {

// The gap in logical pixels between pages and around the contents' edges.
constexpr int pageGap = 12;
// A page at a high zoom is drawn no larger than this; it is shown scaled up instead.
constexpr qint64 maximumPagePixels = qint64(48) << 20;
// Pictures kept beyond the visible pages, so that scrolling back is quick.
constexpr int keptPages = 12;
// Each step multiplies or divides by 1.25: 1.0 → 1.25 → 1.5625. Zooming out from 0.3 gives 0.24,
// which setZoom clamps to 0.25.
constexpr qreal zoomStep = 1.25;

} // namespace

PdfPageView::PdfPageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("pdfPageView"));
    // One page at a time: the PDF library serialises its calls anyway.
    m_pool.setMaxThreadCount(1);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

PdfPageView::~PdfPageView()
{
    {
        // With the wanted set empty, any queued job returns before rendering; waitForDone then
        // waits for the job already running.
        const std::lock_guard lock(m_wanted->mutex);
        m_wanted->pages.clear();
    }
    m_pool.waitForDone();
}

void PdfPageView::setPages(std::shared_ptr<PdfPages> pages)
{
    m_pages = std::move(pages);
    m_zoom = 1.0;
    // A view not yet laid out fits the pages once it has its size.
    m_fitPending = !isVisible();
    if (!m_fitPending)
        m_zoom = fittingZoom();
    // Held pictures and pending requests belong to the previous document, so both are dropped
    // before the new layout.
    m_rendered.clear();
    m_requested.clear();
    layoutPages();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    requestVisiblePages();
    viewport()->update();
}

void PdfPageView::setZoom(qreal zoom)
{
    // The zoom is clamped to 0.25–4.0; a value fuzzily equal to the current one changes nothing.
    zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // The point at the top of the viewport stays there.
    const qreal fraction =
        m_contentsSize.height() > 0 ? qreal(verticalScrollBar()->value()) / m_contentsSize.height() : 0;
    m_zoom = zoom;
    // m_rendered is kept, so the old pictures stand in, scaled, while new ones are drawn.
    // m_requested is cleared so that every page can be asked for at the new scale.
    m_requested.clear();
    layoutPages();
    // setValue is bounded by the range that layoutPages has just set.
    verticalScrollBar()->setValue(qRound(fraction * m_contentsSize.height()));
    requestVisiblePages();
    viewport()->update();
}

void PdfPageView::zoomIn()
{
    setZoom(m_zoom * zoomStep);
}

void PdfPageView::zoomOut()
{
    setZoom(m_zoom / zoomStep);
}

qreal PdfPageView::fittingZoom() const
{
    qreal widest = 0;
    // A page's width in logical pixels at zoom 1.0: an A4 page, 595 pt wide, is about 793 px.
    for (int page = 0; m_pages && page < m_pages->pageCount(); ++page)
        widest = std::max(widest, m_pages->pageSize(page).width() * 96.0 / 72.0);
    // The vertical scroll bar that a long document brings takes its width too.
    const qreal available =
        width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() - 2 * pageGap;
    // With a 600-pixel view, a 1-pixel frame, a 15-pixel scroll bar and the 12-pixel gaps, 559 /
    // 793 ≈ 0.70. Fitting never enlarges past 1.0, and with no pages or no room the result is 1.0.
    return widest > 0 && available > 0 ? std::clamp(available / widest, minimumZoom, 1.0) : 1.0;
}

qreal PdfPageView::pixelsPerPoint() const
{
    // A point is 1/72 inch, and zoom 1.0 maps one inch to 96 logical pixels.
    return m_zoom * 96.0 / 72.0;
}

void PdfPageView::layoutPages()
{
    m_tops.clear();
    int top = pageGap;
    int width = 0;
    const int count = m_pages ? m_pages->pageCount() : 0;
    m_tops.reserve(count);
    for (int page = 0; page < count; ++page) {
        // The size is rounded to whole pixels and kept at least 1×1, so an empty page size still
        // takes a slot.
        const QSize size = (m_pages->pageSize(page) * pixelsPerPoint()).toSize().expandedTo(QSize(1, 1));
        m_tops.append(top);
        top += size.height() + pageGap;
        width = std::max(width, size.width());
    }
    // The contents are as wide as the widest page plus a gap on each side; the height already ends
    // with a gap after the last page.
    m_contentsSize = QSize(width + 2 * pageGap, top);
    const QSize view = viewport()->size();
    // The range drops to 0 when the contents fit, so no scrolling is possible.
    verticalScrollBar()->setRange(0, std::max(0, m_contentsSize.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setRange(0, std::max(0, m_contentsSize.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(24);
}

QRect PdfPageView::pageRect(int page) const
{
    const QSize size = (m_pages->pageSize(page) * pixelsPerPoint()).toSize().expandedTo(QSize(1, 1));
    // When the contents are narrower than the viewport, pages are centred in the viewport's width
    // instead.
    const int contentsWidth = std::max(m_contentsSize.width(), viewport()->width());
    const QPoint origin((contentsWidth - size.width()) / 2, m_tops.at(page));
    // Subtracting the scroll offsets turns contents coordinates into viewport coordinates.
    return QRect(origin - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), size);
}

QList<int> PdfPageView::visiblePages() const
{
    QList<int> pages;
    if (m_tops.isEmpty())
        return pages;
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // The last page that begins at or above the viewport's top, then on while they begin in it.
    auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), top);
    // With tops [12, 1100, 2188] and top 1500, upper_bound points at index 2, so the scan starts
    // at page 1.
    for (int page = int(std::max<qsizetype>(0, first - m_tops.cbegin() - 1)); page < m_tops.size(); ++page) {
        // The tops ascend, so once a page begins at or below the viewport's bottom, every later
        // page does too.
        if (m_tops.at(page) >= bottom)
            break;
        // This drops the start page when only the gap after it is in view.
        if (pageRect(page).intersects(viewport()->rect()))
            pages.append(page);
    }
    return pages;
}

QList<int> PdfPageView::renderedPages() const
{
    QList<int> pages;
    for (auto it = m_rendered.cbegin(); it != m_rendered.cend(); ++it) {
        // Stored scales are in device pixels, so the comparison includes the device-pixel ratio;
        // pictures from an earlier zoom are excluded.
        if (qFuzzyCompare(it->pixelsPerPoint, pixelsPerPoint() * devicePixelRatioF()))
            pages.append(it.key());
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

void PdfPageView::requestVisiblePages()
{
    if (!m_pages)
        return;
    const QList<int> visible = visiblePages();
    // At zoom 1.0 on a screen with ratio 2, this is 96 / 72 × 2 ≈ 2.67 device pixels per point.
    const qreal scale = pixelsPerPoint() * devicePixelRatioF();
    {
        const std::lock_guard lock(m_wanted->mutex);
        // The set is replaced as a whole, so jobs for pages no longer visible, or for an earlier
        // scale, return without rendering.
        m_wanted->pages = std::set<int>(visible.cbegin(), visible.cend());
        m_wanted->pixelsPerPoint = scale;
    }
    // Requests for pages that scrolled away were dropped above; they may be asked for again.
    std::erase_if(m_requested, [&visible](int page) { return !visible.contains(page); });
    for (int page : visible) {
        const auto held = m_rendered.constFind(page);
        // A page already held at this scale needs no new picture.
        if (held != m_rendered.cend() && qFuzzyCompare(held->pixelsPerPoint, scale))
            continue;
        // A failed insert means a job for this page is still pending.
        if (!m_requested.insert(page).second)
            continue;
        // The job holds its own references to the pages and the Wanted, so setPages replacing
        // m_pages does not release the document while it renders.
        m_pool.start([this, page, scale, pages = m_pages, wanted = m_wanted] {
            {
                const std::lock_guard lock(wanted->mutex);
                // The lock is released before rendering, so the GUI thread is not held up while a
                // page is drawn.
                if (!wanted->pages.contains(page) || !qFuzzyCompare(wanted->pixelsPerPoint, scale))
                    return;
            }
            QImage image = pages->render(page, scale, maximumPagePixels);
            // The queued call runs pageDone on the view's own thread.
            QMetaObject::invokeMethod(
                this, [this, page, scale, image] { pageDone(page, scale, image); }, Qt::QueuedConnection);
        });
    }
}

void PdfPageView::pageDone(int page, qreal scale, const QImage &image)
{
    // The page leaves m_requested first, so it can be requested again even when this result is
    // dropped.
    m_requested.erase(page);
    // A null picture, or one drawn for a zoom that has since changed, is discarded.
    if (image.isNull() || !qFuzzyCompare(scale, pixelsPerPoint() * devicePixelRatioF()))
        return;
    m_rendered.insert(page, {image, scale});
    // Keep the pictures nearest to what is shown.
    if (m_rendered.size() > keptPages) {
        const QList<int> visible = visiblePages();
        // For visible pages [4, 5, 6] the centre is 5.
        const int centre = visible.isEmpty() ? page : visible.at(visible.size() / 2);
        QList<int> held = m_rendered.keys();
        // The held pages are sorted farthest from the centre first, then removed from the front
        // until twelve remain. With pages 0–12 held and centre 5, page 12 goes.
        std::sort(held.begin(), held.end(),
                  [centre](int a, int b) { return std::abs(a - centre) > std::abs(b - centre); });
        for (qsizetype index = 0; m_rendered.size() > keptPages && index < held.size(); ++index)
            m_rendered.remove(held.at(index));
    }
    viewport()->update();
    Q_EMIT pageRendered(page);
}

void PdfPageView::paintEvent(QPaintEvent *)
{
    if (!m_pages)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int page : visiblePages()) {
        const QRect rect = pageRect(page);
        // The white fill comes first, so a page without a picture shows as a blank sheet.
        painter.fillRect(rect, Qt::white);
        const auto held = m_rendered.constFind(page);
        // A picture from another zoom stands in, scaled, until the new one is drawn.
        if (held != m_rendered.cend())
            painter.drawImage(rect, held->image);
    }
}

void PdfPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The first resize while visible performs the fit that setPages deferred, only once.
    if (m_fitPending && isVisible()) {
        m_fitPending = false;
        m_zoom = fittingZoom();
        m_rendered.clear();
        m_requested.clear();
    }
    // The viewport's new size changes the scroll ranges and the centring, so the layout is redone
    // on every resize.
    layoutPages();
    requestVisiblePages();
}

// The deltas are unused: pageRect reads the scroll bars directly, so a repaint at the new offsets
// is enough.
void PdfPageView::scrollContentsBy(int, int)
{
    requestVisiblePages();
    viewport()->update();
}

void PdfPageView::wheelEvent(QWheelEvent *event)
{
    // Without Ctrl, the wheel scrolls as usual.
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Each event zooms one step whatever its delta's size. An event with no vertical delta does
    // not zoom but is still accepted.
    if (event->angleDelta().y() > 0)
        zoomIn();
    else if (event->angleDelta().y() < 0)
        zoomOut();
    event->accept();
}
