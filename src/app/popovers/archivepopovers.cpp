/*
 * Connects one archive window to its popovers and to the audit log export. The constructor finds
 * the window's popover host, creates system desktop services that a caller may replace, and
 * watches the window's events. The search can open only after mainViewLoaded has created it. An
 * export runs in a LogExportRunner: exportLog turns off the window's enabled actions and shows
 * progress, and the runner's finished signal arrives in logExportBuilt, which turns the actions
 * back on and saves the PDF. Closing the window while a build runs cancels and deletes the runner
 * first.
 */
#include "app/popovers/archivepopovers.h"

#include "app/archivewindow/archivewindow.h"
#include "app/archivewindow/mainviewwidget.h"
#include "app/popovers/archiveinfopopover.h"
#include "app/popovers/popoverhost.h"
#include "app/popovers/searchpopoverview.h"
#include "app/popovers/sortpopover.h"
#include "integrity/logexportrunner.h"
#include "manage/mainview.h"
#include "manage/searchpopover.h"
#include "manage/searchresultselection.h"
#include "package/document.h"
#include "platform/system/desktopservices.h"

#include <QAction>
#include <QEvent>
#include <QPushButton>

namespace {

// The busy view's progress bar counts in thousandths.
constexpr qsizetype progressSteps = 1000;

} // namespace

ArchivePopovers::ArchivePopovers(ArchiveWindow &window)
    : m_window(window)
    , m_host(&PopoverHost::forWidget(window))
    , m_systemDesktop(std::make_unique<SystemDesktopServices>())
    , m_desktop(m_systemDesktop.get())
{
    // An event filter on the window receives the window's close event before the window handles
    // it.
    m_window.installEventFilter(this);
}

ArchivePopovers::~ArchivePopovers()
{
    // The build reads the archive's records: it ends before the archive goes.
    delete m_runner;
    // m_searchView is a QPointer, so this delete does nothing if the window has already destroyed
    // the view.
    delete m_searchView;
}

void ArchivePopovers::mainViewLoaded()
{
    MainView *mainView = m_window.mainView();
    m_search = new SearchPopover(m_window.document(), this);
    m_search->applyReset();
    m_resultSelection = new SearchResultSelection(m_window.document(), *this, this);
    connect(m_search, &SearchPopover::searchResultChosen, m_resultSelection,
            &SearchResultSelection::selectSearchResultForVelloraDocument);
    connect(mainView, &MainView::searchResetRequested, m_search, &SearchPopover::resetArrayAndFilter);
    // The busy view's cancel button stops a running export. When no export is running it does
    // nothing, because cancelLogExport checks the runner.
    connect(m_window.mainViewWidget()->busyCancelButton(), &QPushButton::clicked, this,
            &ArchivePopovers::cancelLogExport);
}

SearchPopoverView *ArchivePopovers::searchView() const
{
    return m_searchView;
}

void ArchivePopovers::showDocumentInfoPopover(QWidget &anchor)
{
    auto *popover = new ArchiveInfoPopover(m_window.document(), *m_desktop, &m_window);
    connect(popover, &ArchiveInfoPopover::exportLogRequested, this, &ArchivePopovers::exportLog);
    m_host->show(popover, &anchor, PopoverHost::Lifetime::MadeAnew);
}

void ArchivePopovers::showSortOrderPopover(QWidget &anchor)
{
    // Without a main view there is nothing to sort, so the request is ignored.
    if (!m_window.mainView())
        return;
    m_host->show(new SortPopover(m_window.document(), *m_window.mainView(), &m_window), &anchor,
                 PopoverHost::Lifetime::MadeAnew);
}

void ArchivePopovers::showSearchPopover(QWidget &anchor)
{
    // Before mainViewLoaded there is no search to show.
    if (!m_search)
        return;
    // The view is built once and handed to the host as Kept, so later openings reuse the same
    // view.
    if (!m_searchView)
        m_searchView = new SearchPopoverView(*m_search, *m_window.mainView(), &m_window);
    m_host->show(m_searchView, &anchor, PopoverHost::Lifetime::Kept);
}

void ArchivePopovers::selectGroup(const std::shared_ptr<VelloraGroup> &group)
{
    if (MainViewWidget *view = m_window.mainViewWidget())
        view->selectGroup(group);
}

void ArchivePopovers::selectDocument(const std::shared_ptr<VelloraDocument> &record)
{
    if (MainViewWidget *view = m_window.mainViewWidget())
        view->selectDocument(record);
}

void ArchivePopovers::closePopover()
{
    m_host->close();
}

void ArchivePopovers::reselectDocuments()
{
    if (MainView *mainView = m_window.mainView())
        mainView->documentsSelectionDidChange();
}

void ArchivePopovers::exportLog()
{
    MainViewWidget *view = m_window.mainViewWidget();
    // The runner pointer also serves as the exporting flag. A second request while a build runs is
    // ignored, and so is a request from a window without its main view.
    if (m_runner || !view)
        return;
    m_host->close();
    setWindowCommandsEnabled(false);
    view->showExportProgress(0, progressSteps);
    m_runner = new LogExportRunner(takeLogSnapshot(m_window.document()), this);
    // Progress arrives as a fraction of the whole. For example, done = 0.25 becomes 250 of 1000
    // steps.
    connect(m_runner, &LogExportRunner::progressChanged, this, [this](double done) {
        if (MainViewWidget *busy = m_window.mainViewWidget())
            busy->showExportProgress(qsizetype(done * progressSteps), progressSteps);
    });
    connect(m_runner, &LogExportRunner::finished, this, &ArchivePopovers::logExportBuilt);
    m_runner->start();
}

void ArchivePopovers::cancelLogExport()
{
    if (m_runner)
        m_runner->cancel();
}

void ArchivePopovers::logExportBuilt(const QByteArray &pdf, bool cancelled)
{
    // This slot runs from the runner's own finished signal, so the runner is freed with
    // deleteLater. The pointer is cleared at once so that isExportingLog reads false.
    m_runner->deleteLater();
    m_runner = nullptr;
    if (MainViewWidget *view = m_window.mainViewWidget())
        view->endExportProgress();
    setWindowCommandsEnabled(true);
    const LogExportResult result =
        cancelled ? LogExportResult::Cancelled : saveLogPDF(m_window.document(), pdf);
    Q_EMIT logExportFinished(result);
}

// While the log is built from the archive's records, nothing may change them: every command of
// the window is off, and comes back as the window's rules say.
void ArchivePopovers::setWindowCommandsEnabled(bool enabled)
{
    if (!enabled) {
        // Only actions that are enabled now are turned off and remembered, so actions that were
        // already off stay off when the commands come back.
        for (QAction *action : m_window.findChildren<QAction *>()) {
            if (action->isEnabled()) {
                action->setEnabled(false);
                m_disabledActions << action;
            }
        }
        return;
    }
    // The QPointer check skips any action that was deleted during the export.
    for (const QPointer<QAction> &action : std::as_const(m_disabledActions)) {
        if (action)
            action->setEnabled(true);
    }
    m_disabledActions.clear();
    // updateActions then applies the window's own rules, which may turn off again an action that
    // the loop just re-enabled.
    m_window.updateActions();
}

bool ArchivePopovers::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window saves the archive: a log build still reading it stops first.
    if (watched == &m_window && event->type() == QEvent::Close && m_runner) {
        // The runner is deleted here at once, not with deleteLater, so the build is gone before
        // the close goes on. The close event itself is still passed on afterwards.
        m_runner->cancel();
        delete m_runner;
        m_runner = nullptr;
        if (MainViewWidget *view = m_window.mainViewWidget())
            view->endExportProgress();
        // The progress view and the commands are restored just as they would be after a finished
        // build.
        setWindowCommandsEnabled(true);
    }
    return QObject::eventFilter(watched, event);
}
