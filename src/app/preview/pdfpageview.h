#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <set>

namespace vellora::preview {
class PdfPages;
}

// The pages of a PDF one below the other, drawn by a worker as they scroll into view: only the
// visible pages are rendered, at the screen's device-pixel ratio, and only a few are kept.
class PdfPageView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr qreal minimumZoom = 0.25;
    static constexpr qreal maximumZoom = 4.0;

    explicit PdfPageView(QWidget *parent = nullptr);
    ~PdfPageView() override;

    // Shows the pages from the top, at 100 % or as wide as the view when that is narrower;
    // nullptr shows nothing.
    void setPages(std::shared_ptr<vellora::preview::PdfPages> pages);
    // 1.0 shows a page at its printed size on a 96 dpi screen.
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    void zoomIn();
    void zoomOut();
    // The pages whose pictures are held now, drawn at the current zoom.
    QList<int> renderedPages() const;
    // The pages that the viewport shows now.
    QList<int> visiblePages() const;
    // The picture held for the page (null when none), in device pixels.
    QImage renderedImage(int page) const { return m_rendered.value(page).image; }
    // Where the page lies in the viewport, in logical pixels.
    QRect pageRect(int page) const;

Q_SIGNALS:
    void pageRendered(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // What the worker still has to draw; a request no longer wanted is skipped.
    struct Wanted
    {
        std::mutex mutex;
        std::set<int> pages;
        qreal pixelsPerPoint = 0;
    };

    qreal pixelsPerPoint() const;
    // The zoom at which the widest page fills the view's width, at most 100 %.
    qreal fittingZoom() const;
    void layoutPages();
    void requestVisiblePages();
    void pageDone(int page, qreal pixelsPerPoint, const QImage &image);

    std::shared_ptr<vellora::preview::PdfPages> m_pages;
    qreal m_zoom = 1.0;
    bool m_fitPending = false;
    // The top of each page in the contents, in logical pixels, and the contents' size.
    QList<int> m_tops;
    QSize m_contentsSize;
    struct RenderedPage
    {
        QImage image;
        qreal pixelsPerPoint = 0;
    };
    QHash<int, RenderedPage> m_rendered;
    std::shared_ptr<Wanted> m_wanted = std::make_shared<Wanted>();
    std::set<int> m_requested;
    QThreadPool m_pool;
};
