/*
 * One archive's window, serving as its archive's DocumentUi. start() sizes the window and, after a
 * delay, shows a welcome view whose progress a timer advances. endWelcome then builds
 * MainViewWidget and MainView and marks the archive's main view loaded; until then m_mainView is
 * null and commands that need it stay off. updateActions recomputes every enabled state from the
 * command table and runs after commands, selection changes, long work, dirty changes, activation
 * changes and menu openings. Closing is a three-state machine: closeEvent ignores the event until
 * requestClose gets agreement from the user or the archive, closeApproved queues a second close
 * that is accepted, and the window deletes itself once no alert is waiting.
 */
#include "app/archivewindow/archivewindow.h"

#include "app/archivewindow/archiveactions.h"
#include "app/archivewindow/mainviewwidget.h"
#include "app/archivewindow/viewtransition.h"
#include "app/archivewindow/welcomeview.h"
#include "app/common/dialogpresenter.h"
#include "app/common/widgetlocalization.h"
#include "app/localizationeditor/localizationeditorwindow.h"
#include "app/scanner/scannerwindow.h"
#include "app/popovers/archivepopovers.h"
#include "app/popovers/messagepopover.h"
#include "localize/localizedstring.h"
#include "localize/relocalization.h"
#include "manage/commandtable.h"
#include "manage/mainview.h"
#include "manage/scannersheet.h"
#include "model/velloracontainer.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "package/packageformat.h"
#include "platform/system/delays.h"
#include "platform/system/usersettings.h"
#include "shell/applicationcontroller.h"
#include "shell/unsavedchanges.h"
#include "shell/welcometiming.h"
#include "values/helptext.h"
#include "values/md5.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QRandomGenerator>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Used for untitled archives and whenever no stored geometry can be restored.
constexpr QSize defaultSize(1100, 700);

// Gives the first fully selected row. It returns nullopt when the view has no selection model,
// nothing is selected, or no row is selected in every column, since selectedRows reports only
// whole rows.
std::optional<qint64> selectedRow(const QTableView *view)
{
    const QItemSelectionModel *selection = view->selectionModel();
    if (!selection || !selection->hasSelection())
        return std::nullopt;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? std::nullopt : std::optional<qint64>(rows.first().row());
}

// A missing or out-of-range row clears the selection: with 5 rows, row 5 or -1 selects nothing.
// setCurrentIndex uses NoUpdate so moving the current index leaves the selection just made
// unchanged.
void selectRow(QTableView *view, std::optional<qint64> row)
{
    QItemSelectionModel *selection = view->selectionModel();
    if (!selection)
        return;
    if (!row || *row < 0 || *row >= view->model()->rowCount()) {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = view->model()->index(int(*row), 0);
    selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// Hashing the absolute path gives each archive file its own settings entry, and a relative and an
// absolute spelling of the same path share one key.
QString geometryKey(const QString &packagePath)
{
    return u"archiveWindows/"_s + md5String(QFileInfo(packagePath).absoluteFilePath().toUtf8());
}

} // namespace

// The tool bar is added but hidden, since its buttons act on the main view, which exists only
// after the welcome phase.
ArchiveWindow::ArchiveWindow(std::unique_ptr<Document> document, ApplicationController &application)
    : m_document(std::move(document)), m_application(application)
{
    setObjectName(u"archiveWindow"_s);
    setBackgroundRole(QPalette::Base);

    m_actions = new ArchiveActions(*this);
    addToolBar(Qt::TopToolBarArea, m_actions->mainToolBar());
    m_actions->mainToolBar()->hide();
    connect(m_actions, &ArchiveActions::archiveCommandTriggered, this, &ArchiveWindow::runArchiveCommand);
    connect(m_actions, &ArchiveActions::aboutToShowMenu, this, &ArchiveWindow::updateActions);
    connect(m_actions->recentMenu(), &QMenu::aboutToShow, this, &ArchiveWindow::fillRecentMenu);
    connect(m_actions->action(u"newArchive"_s), &QAction::triggered, &m_application,
            [this] { m_application.newDocument(); });
    connect(m_actions->action(u"openArchive"_s), &QAction::triggered, &m_application,
            [this] { m_application.openDocument(); });
    connect(m_actions->action(u"saveArchive"_s), &QAction::triggered, this, &ArchiveWindow::saveArchive);
    connect(m_actions->action(u"closeArchive"_s), &QAction::triggered, this, &QWidget::close);
    connect(m_actions->action(u"terminateByHand:"_s), &QAction::triggered, &m_application,
            [this] { m_application.terminate(); });
    // The keyboard's routes for what a drag does: a record to another group, a group up or down.
    connect(m_actions->action(u"moveGroupUp"_s), &QAction::triggered, this, [this] {
        // Before the main view exists, moving a group does nothing.
        if (m_mainView)
            m_mainView->moveSelectedGroupUp();
    });
    connect(m_actions->action(u"moveGroupDown"_s), &QAction::triggered, this, [this] {
        if (m_mainView)
            m_mainView->moveSelectedGroupDown();
    });
    connect(m_actions->moveToGroupMenu(), &QMenu::aboutToShow, this, &ArchiveWindow::fillMoveToGroupMenu);
    connect(m_actions->action(u"mainViewQuickLookDocumentAction:"_s), &QAction::triggered, this, [this] {
        if (m_mainViewWidget)
            m_mainViewWidget->generateQuickLook();
    });
    connect(m_actions->action(u"showScannerSheet:"_s), &QAction::triggered, this,
            &ArchiveWindow::showScannerSheet);
    connect(m_actions->action(u"openManualWebsite:"_s), &QAction::triggered, &m_application,
            [this] { m_application.openManualWebsite(); });
    connect(m_actions->action(u"openSupportWebsite:"_s), &QAction::triggered, &m_application,
            [this] { m_application.openSupportWebsite(); });
    connect(m_actions->action(u"showPreferencesWindow:"_s), &QAction::triggered, this,
            &ArchiveWindow::showPreferencesWindow);
    connect(m_actions->action(u"showLocalizer:"_s), &QAction::triggered, &m_application,
            [] { LocalizationEditorWindow::showShared(); });

    // The popovers come after the actions, because popoverAnchor looks up their tool bar buttons.
    m_popovers = std::make_unique<ArchivePopovers>(*this);
    connect(m_actions->action(u"showDocumentInfoPopover:"_s), &QAction::triggered, this,
            [this] { m_popovers->showDocumentInfoPopover(popoverAnchor(u"showDocumentInfoPopover:"_s)); });
    connect(m_actions->action(u"showSortOrderPopover:"_s), &QAction::triggered, this,
            [this] { m_popovers->showSortOrderPopover(popoverAnchor(u"showSortOrderPopover:"_s)); });
    connect(m_actions->action(u"showSearchPopover:"_s), &QAction::triggered, this,
            [this] { m_popovers->showSearchPopover(popoverAnchor(u"showSearchPopover:"_s)); });
    connect(m_actions->action(u"showInfoPopoverWithTag:"_s), &QAction::triggered, this,
            [this] { showInfoWithTag(MainHelpTag, popoverAnchor(u"showInfoPopoverWithTag:"_s)); });

    // The stack starts with a blank page, so the first swapView has an old page to remove and
    // delete.
    m_docView = new QStackedWidget(this);
    m_docView->setObjectName(u"docView"_s);
    m_docView->addWidget(new QWidget(m_docView));
    setCentralWidget(m_docView);

    // The title is rebuilt when the language changes, so the application name follows the
    // language.
    relocalization::subscribe(*this, [this] { updateTitle(); });
    connect(m_document.get(), &Document::dirtyChanged, this, [this] {
        updateTitle();
        updateActions();
    });
    // Each tick adds progressStep to the progress. The QPointer is null once swapView has deleted
    // the welcome view, so late ticks do nothing.
    connect(&m_welcomeTimer, &QTimer::timeout, this, [this] {
        if (m_welcomeView)
            m_welcomeView->setProgress(m_welcomeView->progress() + WelcomeTiming::progressStep);
    });
}

ArchiveWindow::~ArchiveWindow()
{
    // A log build reads the archive's records; it ends before anything else goes.
    m_popovers.reset();
    // The main view's logic and the archive go before the widgets they talk to.
    if (m_mainViewWidget)
        m_mainViewWidget->detach();
    // The archive is told it has no window before either of them is destroyed.
    m_mainView.reset();
    m_document->setUi(nullptr);
    m_document.reset();
}

// The archive's own set-up comes first, then the geometry. Example: with a 1920×1080 available
// area at the origin, its center (959,539) minus the 1100×700 rect's center (549,349) moves the
// window to (410,190). The welcome view follows 700 ms (scaled) later.
void ArchiveWindow::start()
{
    m_document->windowControllerDidLoadNib(this);
    if (isUntitled(*m_document)) {
        resize(defaultSize);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    } else {
        restoreGeometryForArchive();
    }
    updateTitle();
    updateActions();
    QTimer::singleShot(scaledDelay(700ms), this, &ArchiveWindow::showWelcomeView);
}

// The welcome's tick interval and length are drawn at random, depending on whether the archive's
// set-up is done. A missing preferences object counts as not done.
void ArchiveWindow::showWelcomeView()
{
    auto *welcome = new WelcomeView(m_docView);
    m_welcomeView = welcome;
    swapView(welcome);
    welcome->setProgress(WelcomeTiming::initialProgress);
    const std::shared_ptr<VelloraPreferences> settings = m_document->preferences();
    const WelcomeTiming timing =
        randomWelcomeTiming(settings && settings->isSetupDone(), *QRandomGenerator::global());
    m_welcomeTimer.start(
        scaledDelay(std::chrono::duration_cast<std::chrono::milliseconds>(timing.tickInterval)));
    QTimer::singleShot(scaledDelay(std::chrono::duration_cast<std::chrono::milliseconds>(timing.duration)),
                       this, &ArchiveWindow::endWelcome);
}

// The order matters: the widget is attached before signals are connected, and sorting is applied
// before the archive is marked loaded and its selection set. updateActions runs last, now that
// m_mainView exists.
void ArchiveWindow::endWelcome()
{
    m_welcomeTimer.stop();
    m_mainViewWidget = new MainViewWidget(m_docView);
    m_mainView = std::make_unique<MainView>(*m_document, *m_mainViewWidget);
    m_mainViewWidget->attach(*m_document, m_mainView.get());
    connect(m_mainViewWidget, &MainViewWidget::selectionChanged, this, &ArchiveWindow::updateActions);
    connect(m_mainViewWidget, &MainViewWidget::commandRequested, this, &ArchiveWindow::runArchiveCommand);
    connect(m_mainView.get(), &MainView::longWorkChanged, this, &ArchiveWindow::updateActions);
    swapView(m_mainViewWidget);
    m_actions->mainToolBar()->show();
    m_mainView->applySortDescriptor();
    m_document->setMainViewLoaded(true);
    m_document->setSelectionIndex();
    m_mainView->mainViewDidLoad();
    m_popovers->mainViewLoaded();
    updateActions();
    Q_EMIT mainViewLoaded();
}

// The new page is shown and faded in before the old one goes. deleteLater rather than delete,
// because the old page may still be on the call stack. Swapping in the page already shown deletes
// nothing.
void ArchiveWindow::swapView(QWidget *view)
{
    QWidget *old = m_docView->currentWidget();
    m_docView->addWidget(view);
    m_docView->setCurrentWidget(view);
    fadeIn(view, scaledDelay(350ms));
    if (old && old != view) {
        m_docView->removeWidget(old);
        old->deleteLater();
    }
}

// Builds "name[*] — application name". Qt shows the [*] placeholder only while windowModified is
// set. A saved archive shows its file name without the last suffix, so "a.b.ext" gives "a.b".
void ArchiveWindow::updateTitle()
{
    const QString name = isUntitled(*m_document) ? m_document->defaultDraftName()
                                                 : QFileInfo(m_document->packagePath()).completeBaseName();
    setWindowTitle(name + u"[*] \u2014 "_s +
                   relocalization::setBaseText(*this, relocalization::stringKey,
                                               localizationKey(u"APPNAME").toString()));
    setWindowModified(m_document->isDirty());
}

// Each archive command follows the command table. The entries after the loop are not in that
// table, so their states are derived from related commands or from whether the main view exists.
void ArchiveWindow::updateActions()
{
    const QHash<QString, QAction *> &commands = m_actions->archiveCommands();
    for (auto it = commands.cbegin(); it != commands.cend(); ++it)
        it.value()->setEnabled(isArchiveCommandEnabled(it.key(), *m_document, m_mainView.get()));
    // Moving needs what editing needs: the window in front and a group or record selected.
    const bool groupSelected =
        isArchiveCommandEnabled(u"mainViewEditGroupAction:", *m_document, m_mainView.get());
    m_actions->action(u"moveGroupUp"_s)->setEnabled(groupSelected);
    m_actions->action(u"moveGroupDown"_s)->setEnabled(groupSelected);
    m_actions->action(u"showSearchPopover:"_s)->setEnabled(m_mainView != nullptr);
    m_actions->action(u"showSortOrderPopover:"_s)->setEnabled(m_mainView != nullptr);
    m_actions->moveToGroupMenu()->setEnabled(
        isArchiveCommandEnabled(u"mainViewEditDocumentAction:", *m_document, m_mainView.get()));
    m_actions->action(u"mainViewQuickLookDocumentAction:"_s)
        ->setEnabled(
            isArchiveCommandEnabled(u"mainViewQuickLookDocumentAction:", *m_document, m_mainView.get()));
    m_actions->action(u"showPreferencesWindow:"_s)
        ->setEnabled(isArchiveCommandEnabled(u"showPreferencesWindow:", *m_document, m_mainView.get()));
    m_actions->action(u"showScannerSheet:"_s)
        ->setEnabled(isArchiveCommandEnabled(u"showScannerSheet:", *m_document, m_mainView.get()));
}

// The window is made once and then reused. Being a QPointer, it is made again if it has been
// deleted.
void ArchiveWindow::showPreferencesWindow()
{
    if (!isArchiveCommandEnabled(u"showPreferencesWindow:", *m_document, m_mainView.get()))
        return;
    if (!m_preferencesWindow) {
        m_preferencesWindow = new PreferencesWindow(*m_document, this);
        connect(m_preferencesWindow, &PreferencesWindow::manualRequested, &m_application,
                [this] { m_application.openManualWebsite(); });
        connect(m_preferencesWindow, &PreferencesWindow::supportRequested, &m_application,
                [this] { m_application.openSupportWebsite(); });
    }
    m_preferencesWindow->viewActions();
    m_preferencesWindow->show();
    m_preferencesWindow->raise();
    m_preferencesWindow->activateWindow();
}

// The scanner window is made on first use. Its callback hands each scanned file's path to the main
// view, if one still exists.
void ArchiveWindow::showScannerSheet()
{
    if (!m_mainView || !isArchiveCommandEnabled(u"showScannerSheet:", *m_document, m_mainView.get()))
        return;
    if (!m_scannerWindow) {
        m_scannerWindow = new ScannerWindow(*this, [this](const QString &path) {
            if (m_mainView)
                m_mainView->addScanDocumentWithURL(path);
        });
    }
    m_scannerWindow->open(scannersheet::heading(*m_document));
}

// widgetForAction gives null for an action with no button. While the tool bar is hidden, its
// buttons are invisible too, so the popover points at the document view.
QWidget &ArchiveWindow::popoverAnchor(const QString &action) const
{
    QWidget *button = m_actions->mainToolBar()->widgetForAction(m_actions->action(action));
    return button && button->isVisible() ? *button : *m_docView;
}

// Rebuilt on every opening. Each entry captures its group's index in allGroups as of this fill.
// The current group's entry is disabled, since moving a record there changes nothing.
void ArchiveWindow::fillMoveToGroupMenu()
{
    QMenu *menu = m_actions->moveToGroupMenu();
    menu->clear();
    if (!m_mainView)
        return;
    const VelloraGroupList groups = m_document->allGroups();
    for (qsizetype index = 0; index < groups.size(); ++index) {
        QAction *entry = menu->addAction(groups.at(index)->groupTitle());
        widgetlocalization::markAsData(*entry);
        entry->setEnabled(groups.at(index) != m_mainView->currentGroup());
        connect(entry, &QAction::triggered, this, [this, index] {
            if (m_mainView)
                m_mainView->moveSelectedDocumentToGroup(index);
        });
    }
}

// A command can change the selection or the archive's state, so the enabled states are recomputed
// after it.
void ArchiveWindow::runArchiveCommand(const QString &action)
{
    ::runArchiveCommand(action, *m_document, m_mainView.get());
    updateActions();
}

// Only a first save gives the archive a path, so only then is it recorded as recent. When
// chooseSaveLocation leaves the flag set, the user called the save off or has already seen an
// alert, so no second error is shown.
void ArchiveWindow::saveArchive()
{
    const bool wasUntitled = isUntitled(*m_document);
    m_savePanelCancelled = false;
    QString error;
    if (m_document->saveDocument(&error)) {
        if (wasUntitled)
            m_application.noteRecentArchive(m_document->packagePath());
        updateTitle();
        return;
    }
    if (!m_savePanelCancelled)
        showError(u"SAVE_FAILED_ALERT"_s, error);
}

// Only an approved close is accepted. While Closing, repeated close requests are ignored until the
// archive's answer arrives.
void ArchiveWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeState == CloseState::Approved) {
        event->accept();
        deleteWhenNoDialogWaits();
        return;
    }
    event->ignore();
    if (m_closeState == CloseState::Open)
        requestClose();
}

// Untitled archives with changes ask first; choosing Save falls through to the archive's own close
// procedure, which titled archives always go through. The QPointer guards a callback that can
// arrive after the window has been deleted.
void ArchiveWindow::requestClose()
{
    // Files still being read for a batch are not kept: the batch's sheet could not open anyway.
    if (m_mainView)
        m_mainView->cancelBatchImport();
    if (isUntitled(*m_document)) {
        if (!needsUnsavedQuestion(*m_document)) {
            closeApproved();
            return;
        }
        switch (unsavedAnswerForButton(runModalAlert(unsavedChangesAlert(*m_document)))) {
        case UnsavedAnswer::Discard:
            closeApproved();
            return;
        case UnsavedAnswer::Cancel:
            return;
        case UnsavedAnswer::Save:
            break;
        }
    }
    m_closeState = CloseState::Closing;
    m_savePanelCancelled = false;
    QPointer<ArchiveWindow> self(this);
    m_document->shouldCloseWindowController([self](bool saved, const QString &error) {
        if (!self)
            return;
        if (saved) {
            self->closeApproved();
            return;
        }
        // A failed close returns to Open, so a later close can try again.
        self->m_closeState = CloseState::Open;
        self->showCloseFailure(error);
    });
}

// Geometry is kept only for archives with a path, since the settings key is derived from that
// path.
void ArchiveWindow::closeApproved()
{
    m_closeState = CloseState::Approved;
    if (!isUntitled(*m_document))
        saveGeometryForArchive();
    // Queued: a close asked for while a close event is handled would be ignored.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Checks again every 100 ms until no dialog is showing.
void ArchiveWindow::deleteWhenNoDialogWaits()
{
    // Code waiting on an alert goes on with this window and its archive once it is answered.
    if (DialogPresenter::isShowingDialog())
        QTimer::singleShot(100ms, this, &ArchiveWindow::deleteWhenNoDialogWaits);
    else
        deleteLater();
}

// Skips requestClose and its questions; the caller has already dealt with the archive.
void ArchiveWindow::closeForQuit()
{
    closeApproved();
}

void ArchiveWindow::showCloseFailure(const QString &reason)
{
    if (!m_savePanelCancelled)
        showError(u"CLOSE_SAVE_FAILED_ALERT"_s, reason);
}

// Shows the translated text, a blank line, then the detail, with a single OK button.
void ArchiveWindow::showError(const QString &textKey, const QString &detail)
{
    AlertRequest alert;
    alert.title = localizedString(u"Error!"_s);
    alert.text = localizedString(textKey) + u"\n\n"_s + detail;
    alert.buttons = {localizedString(u"OK"_s)};
    runModalAlert(alert);
}

// Some commands depend on this being the key window, so their states are refreshed whenever
// activation changes.
void ArchiveWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        updateActions();
}

// Falls back to the default size when nothing is stored or the stored bytes fail to restore.
void ArchiveWindow::restoreGeometryForArchive()
{
    const QByteArray geometry = userSettings()->value(geometryKey(m_document->packagePath())).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(defaultSize);
}

void ArchiveWindow::saveGeometryForArchive()
{
    userSettings()->setValue(geometryKey(m_document->packagePath()), saveGeometry());
}

// Rebuilt on every opening. Each entry shows the file's base name with the full path as its tool
// tip, and the menu is disabled when there are no paths.
void ArchiveWindow::fillRecentMenu()
{
    QMenu *menu = m_actions->recentMenu();
    menu->clear();
    const QStringList paths = m_application.recentArchives().paths();
    for (const QString &path : paths) {
        QAction *entry = menu->addAction(QFileInfo(path).completeBaseName());
        widgetlocalization::markAsData(*entry);
        entry->setToolTip(path);
        connect(entry, &QAction::triggered, &m_application, [this, path] {
            m_application.openDocumentAtPath(path, ApplicationController::Presentation::Alert);
        });
    }
    menu->setEnabled(!paths.isEmpty());
}

// Every alert goes through DialogPresenter with this window as its parent; the returned int
// identifies the button chosen.
int ArchiveWindow::runModalAlert(const AlertRequest &alert)
{
    return DialogPresenter::instance().showAlert(this, alert);
}

void ArchiveWindow::setDocumentEdited(bool edited)
{
    setWindowModified(edited);
}

bool ArchiveWindow::isKeyWindow() const
{
    return isActiveWindow();
}

// Both row readers give nullopt until the main view widget exists.
std::optional<qint64> ArchiveWindow::selectedGroupRow() const
{
    return m_mainViewWidget ? selectedRow(m_mainViewWidget->groupsView()) : std::nullopt;
}

std::optional<qint64> ArchiveWindow::selectedDocumentRow() const
{
    return m_mainViewWidget ? selectedRow(m_mainViewWidget->documentsView()) : std::nullopt;
}

void ArchiveWindow::selectGroupRow(std::optional<qint64> row)
{
    if (m_mainViewWidget)
        selectRow(m_mainViewWidget->groupsView(), row);
}

void ArchiveWindow::selectDocumentRow(std::optional<qint64> row)
{
    if (m_mainViewWidget)
        selectRow(m_mainViewWidget->documentsView(), row);
}

// The flag is set first, so every early return counts as called off. The extension is appended
// when missing, so "Taxes" becomes "Taxes." plus the package extension. An existing path is
// refused after its own alert, and the flag stays set, so saveArchive shows no second error.
std::optional<QString> ArchiveWindow::chooseSaveLocation(const QString &proposedName)
{
    // A save the user called off is no failure to report.
    m_savePanelCancelled = true;
    const QStringList chosen = DialogPresenter::instance().showFilePanel(
        this, {DialogPresenter::FileMode::SaveArchive, localizedString(u"SAVE_ARCHIVE_PANEL_TITLE"_s),
               proposedName, packageformat::extension});
    if (chosen.isEmpty())
        return std::nullopt;
    QString path = chosen.first();
    if (QFileInfo(path).suffix() != packageformat::extension)
        path += u'.' + packageformat::extension;
    if (QFileInfo::exists(path)) {
        // Saving never replaces what is there: it could be another archive.
        showError(u"ARCHIVE_EXISTS_ALERT"_s, path);
        return std::nullopt;
    }
    m_savePanelCancelled = false;
    return path;
}

// Unlike chooseSaveLocation, this neither adds an extension nor refuses an existing file; it
// returns the first chosen path, or nullopt if none.
std::optional<QString> ArchiveWindow::chooseExportLocation(const SavePanelRequest &panel)
{
    const QStringList chosen = DialogPresenter::instance().showFilePanel(
        this, {DialogPresenter::FileMode::Save, panel.title, panel.proposedName, panel.allowedFileType});
    return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen.first());
}

// Hands the archive the controller's termination request, to be called when the application should
// end.
std::function<void()> ArchiveWindow::applicationTermination() const
{
    return m_application.terminationRequest();
}

void ArchiveWindow::beep()
{
    QApplication::beep();
}
