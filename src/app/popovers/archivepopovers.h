#pragma once

#include "integrity/logexport.h"
#include "manage/searchselectionui.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ArchiveWindow;
class DesktopServices;
class LogExportRunner;
class PopoverHost;
class QAction;
class QWidget;
class SearchPopover;
class SearchPopoverView;
class SearchResultSelection;

// The popovers of one archive window: the archive information, the sort order and the search,
// each beside the control that opened it, one at a time. The search keeps what was typed for as
// long as the window lives. The audit log export that the information offers runs here too: the
// PDF is built on a worker thread while the window shows its progress, then saved where the user
// chooses.
class ArchivePopovers final : public QObject, public SearchSelectionUi
{
    Q_OBJECT

public:
    explicit ArchivePopovers(ArchiveWindow &window);
    ~ArchivePopovers() override;

    // Where the reveal and open-log buttons send their files; the desktop's own handlers unless
    // replaced (tests). The services must outlive the popovers.
    void setDesktopServices(DesktopServices &desktop) { m_desktop = &desktop; }

    // The main view's logic exists: the search and the sort can open from now on.
    void mainViewLoaded();

    void showDocumentInfoPopover(QWidget &anchor);
    void showSortOrderPopover(QWidget &anchor);
    void showSearchPopover(QWidget &anchor);

    PopoverHost &host() const { return *m_host; }
    SearchPopover *search() const { return m_search; }
    SearchPopoverView *searchView() const;

    void exportLog();
    bool isExportingLog() const { return m_runner != nullptr; }
    void cancelLogExport();

    // SearchSelectionUi
    void selectGroup(const std::shared_ptr<VelloraGroup> &group) override;
    void selectDocument(const std::shared_ptr<VelloraDocument> &record) override;
    void closePopover() override;
    void reselectDocuments() override;

Q_SIGNALS:
    void logExportFinished(LogExportResult result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void logExportBuilt(const QByteArray &pdf, bool cancelled);
    void setWindowCommandsEnabled(bool enabled);

    ArchiveWindow &m_window;
    PopoverHost *m_host;
    std::unique_ptr<DesktopServices> m_systemDesktop;
    DesktopServices *m_desktop;
    SearchPopover *m_search = nullptr;
    QPointer<SearchPopoverView> m_searchView;
    SearchResultSelection *m_resultSelection = nullptr;
    LogExportRunner *m_runner = nullptr;
    QList<QPointer<QAction>> m_disabledActions;
};
