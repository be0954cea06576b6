/*
 * Builds the archive window's main view and acts as the widget side of MainViewUi. Above sits a
 * setup banner; below it is a stacked widget whose page 0 is a splitter with the groups and
 * documents tables, and whose page 1 is a busy page with a progress bar and a Cancel button.
 * attach() must run before the lists work: it creates both models over the Document and the
 * MainView, filters events on both tables and their viewports, and wires selection, double clicks
 * and title edits to the MainView or to signals. Keys and drops on the lists become command names
 * or MainView calls. detach() undoes attach() and closes any open sheet first.
 */
#include "app/archivewindow/mainviewwidget.h"

#include "app/common/dialogpresenter.h"
#include "app/common/widgetlocalization.h"
#include "app/popovers/hintlineedit.h"
#include "app/preview/previewpanel.h"
#include "app/sheets/batchsheet.h"
#include "app/sheets/documentsheet.h"
#include "app/sheets/groupsheet.h"
#include "localize/localizedstring.h"
#include "manage/mainview.h"

#include "manage/documentsmodel.h"
#include "manage/dragdecisions.h"
#include "manage/dragpayload.h"
#include "manage/groupsmodel.h"
#include "model/velloracontainer.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/system/usersettings.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds a read-only table that selects one whole row at a time, with a localized accessible name
// and header. attach() later sets its model, resize modes and drag settings.
QTableView *makeTable(QWidget *parent, const QString &objectName, QStringView accessibleNameBase)
{
    auto *view = new QTableView(parent);
    view->setObjectName(objectName);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(false);
    // Rows have one height: a long text is elided, not wrapped into lines the row cannot show
    // (and laid out afresh for every cell painted).
    view->setWordWrap(false);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widgetlocalization::localizeAccessibleName(*view, accessibleNameBase);
    widgetlocalization::localizeHeader(*view->horizontalHeader());
    return view;
}

} // namespace

// Only builds widgets: m_mainView stays null until attach(), so every lambda here checks it before
// calling through. The stack's page order matters: isBusy(), setBusy(), showBusyPage() and
// endExportProgress() rely on index 0 being the splitter and index 1 the busy page.
MainViewWidget::MainViewWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"mainView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_setupBanner = new QFrame(this);
    m_setupBanner->setObjectName(u"setupBanner"_s);
    // The cast is needed because m_setupBanner is declared as a plain QWidget.
    static_cast<QFrame *>(m_setupBanner)->setFrameShape(QFrame::StyledPanel);
    auto *setupLayout = new QHBoxLayout(m_setupBanner);
    auto *setupLabel = new QLabel(m_setupBanner);
    setupLabel->setObjectName(u"setupLabel"_s);
    widgetlocalization::localize(*setupLabel, localizationKey(u"SETUP_TITLE_LABEL"));
    auto *containerTitle = new HintLineEdit(m_setupBanner);
    // A faint mark invites the first look at what the title is for.
    containerTitle->setHint(localizationKey(u"HINT_ARCHIVE_TITLE").toString(), {false, false, true});
    m_containerTitle = containerTitle;
    m_containerTitle->setObjectName(u"containerTitleField"_s);
    setupLabel->setBuddy(m_containerTitle);
    auto *setupDone = new QPushButton(m_setupBanner);
    setupDone->setObjectName(u"setupDoneButton"_s);
    widgetlocalization::localize(*setupDone, localizationKey(u"SETUP_DONE_BUTTON"));
    // Done, or Return in the title field (forwarded at the connect below), tells the MainView that
    // setup is finished and hides the banner. Only attach() shows it again, and only when the
    // preferences say setup is not done.
    connect(setupDone, &QPushButton::clicked, this, [this] {
        if (m_mainView)
            m_mainView->letsDoIt();
        m_setupBanner->hide();
    });
    connect(m_containerTitle, &QLineEdit::returnPressed, setupDone, &QPushButton::click);
    setupLayout->addWidget(setupLabel);
    setupLayout->addWidget(m_containerTitle, 1);
    setupLayout->addWidget(setupDone);
    m_setupBanner->hide();
    layout->addWidget(m_setupBanner);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_splitter = new QSplitter(Qt::Horizontal, m_stack);
    m_splitter->setObjectName(u"mainSplitView"_s);
    // Neither table can be dragged down to zero width.
    m_splitter->setChildrenCollapsible(false);
    m_groupsView = makeTable(m_splitter, u"groupsTable"_s, localizationKey(u"GROUPS_TABLE_NAME"));
    m_documentsView = makeTable(m_splitter, u"documentsTable"_s, localizationKey(u"DOCUMENTS_TABLE_NAME"));
    m_groupsView->setMinimumWidth(minimumGroupsWidth);
    m_splitter->addWidget(m_groupsView);
    m_splitter->addWidget(m_documentsView);
    // Extra width from a wider window goes to the documents list. The groups pane keeps its size,
    // within the limits keepGroupsPaneWithinLimits() sets.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    connect(m_splitter, &QSplitter::splitterMoved, this, &MainViewWidget::keepGroupsPaneWithinLimits);
    m_stack->addWidget(m_splitter);

    auto *busy = new QWidget(m_stack);
    busy->setObjectName(u"busyView"_s);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addStretch();
    auto *busyLabel = new QLabel(busy);
    busyLabel->setAlignment(Qt::AlignCenter);
    widgetlocalization::localize(*busyLabel, localizationKey(u"BUSY_LABEL"));
    busyLayout->addWidget(busyLabel);
    m_busyBar = new QProgressBar(busy);
    m_busyBar->setObjectName(u"busyProgress"_s);
    // A range of 0..0 makes the bar an indeterminate busy indicator until showProgress() gives it
    // a real range.
    m_busyBar->setRange(0, 0);
    // Centred in the layout it would shrink to its hint: too short to read the progress from.
    m_busyBar->setMinimumWidth(320);
    m_busyBar->setMaximumWidth(360);
    widgetlocalization::localizeAccessibleName(*m_busyBar, localizationKey(u"BUSY_LABEL"));
    busyLayout->addWidget(m_busyBar, 0, Qt::AlignHCenter);
    m_busyCancel = new QPushButton(busy);
    m_busyCancel->setObjectName(u"busyCancelButton"_s);
    widgetlocalization::localize(*m_busyCancel, localizationKey(u"Cancel"));
    // One Cancel button serves both long jobs: a running export is cancelled, otherwise the batch
    // import is. Once detached it does nothing.
    connect(m_busyCancel, &QPushButton::clicked, this, [this] {
        if (!m_mainView)
            return;
        if (m_mainView->isExporting())
            m_mainView->cancelExport();
        else
            m_mainView->cancelBatchImport();
    });
    busyLayout->addWidget(m_busyCancel, 0, Qt::AlignHCenter);
    busyLayout->addStretch();
    m_stack->addWidget(busy);
}

MainViewWidget::~MainViewWidget() = default;

// mainView must not be null, because it is dereferenced for both models. Each attach creates fresh
// models; detach() deletes them explicitly, even though they are parented to this widget.
void MainViewWidget::attach(Document &document, MainView *mainView)
{
    m_document = &document;
    m_mainView = mainView;
    m_groupsModel = new GroupsModel(document, *mainView, this);
    m_documentsModel = new DocumentsModel(*mainView, &m_images, this);
    m_groupsView->setModel(m_groupsModel);
    m_documentsView->setModel(m_documentsModel);
    for (QTableView *view : {m_groupsView, m_documentsView}) {
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        view->horizontalHeader()->setSectionsMovable(true);
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragOnly);
        // The view receives key events and the viewport receives drag and drop events, so both are
        // filtered. Views only start drags (DragOnly) while their viewports accept drops, so every
        // drop reaches handleDrag().
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->viewport()->setAcceptDrops(true);
    }
    QHeaderView *groupsHeader = m_groupsView->horizontalHeader();
    // In the groups list every column fits its contents and the title column takes the rest, so
    // stretching the last section is turned off.
    groupsHeader->setStretchLastSection(false);
    groupsHeader->setSectionResizeMode(QHeaderView::ResizeToContents);
    groupsHeader->setSectionResizeMode(GroupsModel::TitleColumn, QHeaderView::Stretch);
    m_documentsView->setIconSize(QSize(24, 24));
    m_documentsView->verticalHeader()->setDefaultSectionSize(28);
    // Runs after setModel so the saved header state applies to the model's columns.
    restoreHeader();
    // A view's selection model exists only once a model is set, which is why these connections are
    // made here rather than in the constructor.
    connect(m_groupsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainViewWidget::groupsSelectionChanged);
    connect(m_documentsView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_mainView)
            m_mainView->documentsSelectionDidChange();
        Q_EMIT selectionChanged();
    });
    connect(m_groupsView, &QAbstractItemView::doubleClicked, this,
            [this] { Q_EMIT commandRequested(u"mainViewEditGroupAction:"_s); });
    connect(m_documentsView, &QAbstractItemView::doubleClicked, this,
            [this] { Q_EMIT commandRequested(u"mainViewEditDocumentAction:"_s); });
    // A missing container leaves the title field empty.
    const std::shared_ptr<VelloraContainer> container = document.container();
    m_containerTitle->setText(container ? container->containerTitle() : QString());
    // textEdited is not emitted by setText, so filling the field above does not write back. Each
    // keystroke stores the title in the container.
    connect(m_containerTitle, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_document && m_document->container())
            m_document->container()->setValue(u"containerTitle", text);
    });
    const std::shared_ptr<VelloraPreferences> settings = document.preferences();
    // With no preferences the banner stays hidden.
    m_setupBanner->setVisible(settings && !settings->isSetupDone());
    // The preview panel is tied to the documents view but parented to the window; detach() deletes
    // it.
    m_preview = new PreviewPanel(m_documentsView, window());
    m_previewControl = std::make_unique<PreviewPanelControl>(*this, *m_preview);
}

// The order matters. Any open sheet is ended first, while m_mainView is still set for its
// handlers. The preview control is reset before the panel it refers to is deleted. The header is
// saved while the documents model still exists. The views drop their models before those models
// are deleted. The widgets themselves survive, so attach() can run again.
void MainViewWidget::detach()
{
    if (m_sheet)
        m_sheet->done(0);
    m_previewControl.reset();
    delete m_preview;
    m_preview = nullptr;
    saveHeader();
    m_groupsView->setModel(nullptr);
    m_documentsView->setModel(nullptr);
    delete m_groupsModel;
    delete m_documentsModel;
    m_groupsModel = nullptr;
    m_documentsModel = nullptr;
    m_mainView = nullptr;
    m_document = nullptr;
}

// The documents model switches to the newly selected group, or to none, before the MainView is
// notified and selectionChanged is emitted.
void MainViewWidget::groupsSelectionChanged()
{
    if (!m_mainView)
        return;
    m_documentsModel->setGroup(currentGroup());
    m_mainView->groupsSelectionDidChange();
    Q_EMIT selectionChanged();
}

// Falls back to fixed widths when nothing is saved or the saved bytes are rejected: 28, 36 and 260
// pixels for the colour, icon and title columns.
void MainViewWidget::restoreHeader()
{
    const QByteArray state = userSettings()->value(u"documentsTableHeader"_s).toByteArray();
    if (state.isEmpty() || !m_documentsView->horizontalHeader()->restoreState(state)) {
        m_documentsView->setColumnWidth(DocumentsModel::ColorColumn, 28);
        m_documentsView->setColumnWidth(DocumentsModel::IconColumn, 36);
        m_documentsView->setColumnWidth(DocumentsModel::TitleColumn, 260);
    }
}

void MainViewWidget::saveHeader()
{
    // Saves only while attached, since the header has real sections only while a model is set.
    if (m_documentsModel)
        userSettings()->setValue(u"documentsTableHeader"_s, m_documentsView->horizontalHeader()->saveState());
}

// Accepting a ShortcutOverride makes Qt deliver the key to the list as a KeyPress instead of
// firing the menu shortcut. A KeyPress the list does not handle falls through to the base filter.
// Viewport events go to handleDrag().
bool MainViewWidget::eventFilter(QObject *watched, QEvent *event)
{
    const bool list = watched == m_groupsView || watched == m_documentsView;
    // The lists' own keys come before the menu shortcuts that share them (F2 edits a record from
    // the menu, but the selected group in the groups list).
    if (event->type() == QEvent::ShortcutOverride && list &&
        isListCommandKey(static_cast<QKeyEvent &>(*event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && list)
        return handleListKey(watched, static_cast<const QKeyEvent &>(*event)) ||
               QWidget::eventFilter(watched, event);
    if (watched == m_groupsView->viewport() || watched == m_documentsView->viewport())
        return handleDrag(watched, event) || QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

bool MainViewWidget::isListCommandKey(const QKeyEvent &key)
{
    // Any modifier except the keypad one rules the key out, so Ctrl+Delete and similar keys still
    // reach the menu shortcuts. Keypad Enter carries KeypadModifier and still counts.
    if (key.modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        return true;
    default:
        return false;
    }
}

// Returns true when the key is consumed. Delete or Backspace, and Return, Enter or F2, map to the
// delete and edit commands of whichever list has focus.
bool MainViewWidget::handleListKey(QObject *list, const QKeyEvent &key)
{
    const bool groups = list == m_groupsView;
    switch (key.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        Q_EMIT commandRequested(groups ? u"mainViewDeleteGroupAction:"_s
                                       : u"mainViewDeleteDocumentAction:"_s);
        return true;
    case Qt::Key_Space:
        // Space previews only in the documents list, only unmodified, and only with a preview
        // control. Otherwise the table keeps its default handling.
        if (groups || key.modifiers() != Qt::NoModifier || !m_previewControl)
            return false;
        m_previewControl->didPressSpacebarForTableView();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        Q_EMIT commandRequested(groups ? u"mainViewEditGroupAction:"_s : u"mainViewEditDocumentAction:"_s);
        return true;
    default:
        // Type-ahead returns false on purpose: searchTitles() only moves the current cell, and the
        // table's own keyboard search still runs on the key.
        if (isTypeAhead(key))
            searchTitles(groups ? m_groupsView : m_documentsView,
                         groups ? int(GroupsModel::TitleColumn) : int(DocumentsModel::TitleColumn));
        return false;
    }
}

bool MainViewWidget::isTypeAhead(const QKeyEvent &key)
{
    // Shift is allowed, so capital letters count. Ctrl, Alt or Meta combinations are left to
    // shortcuts.
    return !key.text().isEmpty() && key.text().at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

void MainViewWidget::searchTitles(QTableView *list, int titleColumn)
{
    // The view finds typed letters in the column of its current cell: that is to be the title,
    // whichever cell was clicked last.
    if (!list->model() || list->model()->rowCount() == 0)
        return;
    const QModelIndex current = list->currentIndex();
    if (current.isValid() && current.column() == titleColumn)
        return;
    // NoUpdate moves the current cell without changing the selection. For example, a current cell
    // at row 4, column 0 moves to row 4 of the title column; with no current cell it moves to row
    // 0.
    list->selectionModel()->setCurrentIndex(
        list->model()->index(current.isValid() ? current.row() : 0, titleColumn),
        QItemSelectionModel::NoUpdate);
}

// Returns true for drag enters, moves and drops it has handled. Other viewport events, or any
// event while detached, return false so the table's defaults apply.
bool MainViewWidget::handleDrag(QObject *viewport, QEvent *event)
{
    if (!m_mainView || !m_document)
        return false;
    const bool ontoGroups = viewport == m_groupsView->viewport();
    auto sourceOf = [this](const QDropEvent &drop) {
        if (drop.source() == m_groupsView)
            return DragSource::GroupsList;
        if (drop.source() == m_documentsView)
            return DragSource::DocumentsList;
        return DragSource::Elsewhere;
    };
    // The row under the pointer, or the row count when the drop lands below the last row. With 5
    // groups, a drop on empty space proposes row 5.
    auto proposedRow = [this](const QDropEvent &drop) {
        const QModelIndex index = m_groupsView->indexAt(drop.position().toPoint());
        return qsizetype(index.isValid() ? index.row() : m_groupsModel->rowCount());
    };
    auto localPaths = [](const QMimeData &data) {
        QStringList paths;
        for (const QUrl &url : data.urls()) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
        return paths;
    };
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto &drag = static_cast<QDropEvent &>(*event);
        // Holding Ctrl asks for a copy instead of a move.
        const bool copy = drag.modifiers().testFlag(Qt::ControlModifier);
        Qt::DropAction action = Qt::IgnoreAction;
        if (ontoGroups) {
            // For the groups list, a format check first refuses payloads it cannot take.
            // validateGroupsDrop then picks the action from the source, the copy flag and the row.
            // For the documents list, dropAreaAction decides from the source, whether URLs are
            // present and the actions on offer.
            const GroupsDropEffect effect = groupsDropEffect(drag.mimeData()->formats(), copy);
            if (effect != GroupsDropEffect::Refuse)
                action = validateGroupsDrop(sourceOf(drag), copy, proposedRow(drag)).action;
        } else {
            action = dropAreaAction(sourceOf(drag), drag.mimeData()->hasUrls(), drag.possibleActions());
        }
        if (action == Qt::IgnoreAction) {
            drag.ignore();
        } else {
            drag.setDropAction(action);
            drag.accept();
        }
        // The event counts as handled even when ignored, so the table's own drag handling cannot
        // accept it.
        return true;
    }
    case QEvent::Drop: {
        auto &drop = static_cast<QDropEvent &>(*event);
        const bool copy = drop.modifiers().testFlag(Qt::ControlModifier);
        // The queued lambdas keep a QPointer and copies of the paths or drop data. They do nothing
        // if the MainView is gone when they run.
        QPointer<MainView> mainView = m_mainView;
        // The drop is taken after the drag has ended, so that alerts and sheets it brings up do
        // not run inside the drag.
        if (ontoGroups) {
            const DropValidation validation = validateGroupsDrop(sourceOf(drop), copy, proposedRow(drop));
            GroupsDrop taken = groupsDrop(*drop.mimeData(), copy, validation.row);
            // Local paths inside the archive's own package are removed before the drop is passed
            // on.
            taken.localPaths = pathsOutsideArchive(taken.localPaths, m_document->packagePath());
            QTimer::singleShot(0, this, [mainView, taken] {
                if (mainView)
                    mainView->acceptGroupsDrop(taken);
            });
        } else {
            const QStringList paths =
                pathsOutsideArchive(localPaths(*drop.mimeData()), m_document->packagePath());
            QTimer::singleShot(0, this, [mainView, paths] {
                if (mainView)
                    mainView->receivedDroppedFiles(paths);
            });
        }
        // The proposed action is accepted in both branches; the actual work happens in the queued
        // call.
        drop.acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

bool MainViewWidget::isBusy() const
{
    // Page 1 is the busy page.
    return m_stack->currentIndex() == 1;
}

void MainViewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    keepGroupsPaneWithinLimits();
}

// Runs on every resize and splitter move. The cap is a 3.33rd of the widget's width but never
// below the minimum: at 1000 px it is int(300.3) = 300; at 600 px it would be 180, so 229 applies.
// A groups width outside [229, cap] is clamped, and the rest of the total goes to the documents
// list.
void MainViewWidget::keepGroupsPaneWithinLimits()
{
    QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes.at(0) + sizes.at(1);
    const int maximum = std::max(minimumGroupsWidth, int(width() / 3.33));
    m_groupsView->setMaximumWidth(maximum);
    const int groups = std::clamp(sizes.at(0), minimumGroupsWidth, maximum);
    if (groups != sizes.at(0))
        m_splitter->setSizes({groups, std::max(0, total - groups)});
}

int MainViewWidget::runAlert(const AlertRequest &alert)
{
    return DialogPresenter::instance().showAlert(window(), alert);
}

void MainViewWidget::beep()
{
    QApplication::beep();
}

void MainViewWidget::setBusy(bool busy)
{
    // Resets the bar to indeterminate. When busy, the busy page is shown without Cancel; otherwise
    // the lists come back.
    m_busyBar->setRange(0, 0);
    if (busy)
        showBusyPage(false);
    else
        m_stack->setCurrentIndex(0);
}

void MainViewWidget::showBatchProgress(qsizetype done, qsizetype total)
{
    showProgress(done, total);
    // Batch progress shows the Cancel button, which the busy Cancel handler maps to
    // cancelBatchImport().
    showBusyPage(true);
}

void MainViewWidget::showProgress(qsizetype done, qsizetype total)
{
    // QProgressBar takes int, so the total is capped at INT_MAX, and done is capped at total so
    // the bar never passes full. For example, done 12 of total 10 shows 10 of 10.
    m_busyBar->setRange(0, int(std::min<qsizetype>(total, std::numeric_limits<int>::max())));
    m_busyBar->setValue(int(std::min(done, total)));
}

void MainViewWidget::showDocumentsCancelButton()
{
    // Only read when the next add-document sheet is built.
    m_documentsCancelShown = true;
}

void MainViewWidget::hideDocumentsCancelButton()
{
    m_documentsCancelShown = false;
}

std::optional<QString> MainViewWidget::chooseFile(const QString &title)
{
    // An empty list from the panel means it was dismissed and gives nullopt; otherwise the first
    // path is used.
    const QStringList files = DialogPresenter::instance().showFilePanel(
        window(), {DialogPresenter::FileMode::OpenFile, title, {}, {}});
    return files.isEmpty() ? std::nullopt : std::optional<QString>(files.first());
}

QStringList MainViewWidget::chooseFiles(const QString &title)
{
    return DialogPresenter::instance().showFilePanel(window(),
                                                     {DialogPresenter::FileMode::OpenFiles, title, {}, {}});
}

std::optional<QString> MainViewWidget::chooseFolder(const QString &title)
{
    const QStringList folders = DialogPresenter::instance().showFilePanel(
        window(), {DialogPresenter::FileMode::OpenFolder, title, {}, {}});
    return folders.isEmpty() ? std::nullopt : std::optional<QString>(folders.first());
}

std::optional<QString> MainViewWidget::chooseSaveLocation(const QString &title, const QString &proposedName)
{
    const QStringList files = DialogPresenter::instance().showFilePanel(
        window(), {DialogPresenter::FileMode::Save, title, proposedName, {}});
    return files.isEmpty() ? std::nullopt : std::optional<QString>(files.first());
}

std::shared_ptr<VelloraGroup> MainViewWidget::currentGroup() const
{
    if (!m_groupsModel)
        return nullptr;
    // The list is single-selection, so the first selected row is the only one.
    const QModelIndexList rows = m_groupsView->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_groupsModel->objectAt(rows.first().row());
}

std::shared_ptr<VelloraDocument> MainViewWidget::selectedDocument() const
{
    if (!m_documentsModel)
        return nullptr;
    const QModelIndexList rows = m_documentsView->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_documentsModel->objectAt(rows.first().row());
}

void MainViewWidget::selectDocument(const std::shared_ptr<VelloraDocument> &record)
{
    if (!m_documentsModel)
        return;
    // A record that is null or not in the current group's list clears the selection.
    const int row = m_documentsModel->rowOf(record);
    if (row < 0) {
        clearDocumentSelection();
        return;
    }
    m_documentsView->selectRow(row);
}

void MainViewWidget::clearDocumentSelection()
{
    if (m_documentsModel)
        m_documentsView->selectionModel()->clearSelection();
}

void MainViewWidget::rearrangeDocuments()
{
    if (m_documentsModel)
        m_documentsModel->rearrange();
}

void MainViewWidget::rearrangeGroups()
{
    if (m_groupsModel)
        m_groupsModel->rearrange();
}

void MainViewWidget::showSheet(Sheet *sheet, SheetEnd close, SheetEnd cancel)
{
    // Only one sheet is open at a time: a previous one is ended with code 0 first. m_sheet is a
    // QPointer, so it becomes null once a sheet is destroyed.
    if (m_sheet)
        m_sheet->done(0);
    m_sheet = sheet;
    // The sheet asks; the main view's logic decides and ends it through endSheet().
    connect(sheet, &Sheet::closeRequested, this, [this, close] {
        if (m_mainView)
            close(*m_mainView);
    });
    connect(sheet, &Sheet::cancelRequested, this, [this, cancel] {
        if (m_mainView)
            cancel(*m_mainView);
    });
    sheet->open();
}

TagField::Completions MainViewWidget::tagCompletions() const
{
    // The QPointer lets a sheet that outlives the MainView get an empty list. The search starts at
    // index 0, and the selected index it writes back is dropped.
    return [mainView = QPointer<MainView>(m_mainView)](const QString &prefix) {
        qsizetype selected = 0;
        return mainView ? mainView->tokenFieldCompletionsForSubstring(prefix, 0, &selected) : QStringList();
    };
}

void MainViewWidget::openAddDocumentSheet(const std::shared_ptr<VelloraDocument> &record)
{
    if (!m_mainView || !record)
        return;
    // Whether the sheet offers Cancel follows m_documentsCancelShown at the moment it opens.
    showSheet(
        new DocumentSheet(record, m_documentsCancelShown, tagCompletions(), window()),
        [](MainView &view) { view.closeAddDocumentSheet(); },
        [](MainView &view) { view.cancelAddDocumentSheet(); });
}

void MainViewWidget::openBatchSheet()
{
    if (!m_mainView)
        return;
    showSheet(
        new BatchSheet(m_mainView->batchFields(), tagCompletions(), window()),
        [](MainView &view) { view.closeAddBatchDocumentsSheet(); },
        [](MainView &view) { view.cancelAddBatchDocumentsSheet(); });
}

void MainViewWidget::endSheet(int code)
{
    if (m_sheet)
        m_sheet->done(code);
}

void MainViewWidget::focusSheetField(SheetField field)
{
    // A document sheet can focus any field; a batch sheet only its comment. Other combinations are
    // ignored.
    if (auto *document = qobject_cast<DocumentSheet *>(m_sheet.data()))
        document->focusField(field);
    else if (auto *batch = qobject_cast<BatchSheet *>(m_sheet.data()); batch && field == SheetField::Comment)
        batch->focusComment();
}

void MainViewWidget::selectGroup(const std::shared_ptr<VelloraGroup> &group)
{
    if (!m_groupsModel)
        return;
    // A group just appended is selected before the list has been told of it.
    if (m_groupsModel->rowOf(group) < 0)
        m_groupsModel->rearrange();
    const int row = m_groupsModel->rowOf(group);
    if (row < 0)
        m_groupsView->selectionModel()->clearSelection();
    else
        m_groupsView->selectRow(row);
}

void MainViewWidget::openGroupSheet(const std::shared_ptr<VelloraGroup> &group, bool offersCancel)
{
    if (!m_mainView || !group)
        return;
    showSheet(
        new GroupSheet(group, offersCancel, window()), [](MainView &view) { view.closeAddGroupSheet(); },
        [](MainView &view) { view.cancelAddGroupSheet(); });
}

void MainViewWidget::scrollGroupToVisible(const std::shared_ptr<VelloraGroup> &group)
{
    // Scrolls to column 0 of the record's row; a group not in the list is ignored.
    if (m_groupsModel && m_groupsModel->rowOf(group) >= 0)
        m_groupsView->scrollTo(m_groupsModel->index(m_groupsModel->rowOf(group), 0));
}

void MainViewWidget::scrollDocumentToVisible(const std::shared_ptr<VelloraDocument> &record)
{
    // A record not in the current group's list is ignored.
    if (m_documentsModel && m_documentsModel->rowOf(record) >= 0)
        m_documentsView->scrollTo(m_documentsModel->index(m_documentsModel->rowOf(record), 0));
}

void MainViewWidget::setScanSegmentEnabled(bool) {}

bool MainViewWidget::isPreviewPanelVisible() const
{
    // False while detached.
    return m_preview && m_preview->isPreviewPanelShown();
}

void MainViewWidget::reloadPreviewPanel()
{
    if (m_previewControl)
        m_previewControl->reloadData();
}

void MainViewWidget::generateQuickLook()
{
    if (m_previewControl)
        m_previewControl->generateQuickLook();
}

void MainViewWidget::focusContainerTitle()
{
    // Only while the setup banner shows. Selecting all lets typing replace the title.
    if (!m_setupBanner->isVisible())
        return;
    m_containerTitle->setFocus();
    m_containerTitle->selectAll();
}

void MainViewWidget::showBusyPage(bool cancellable)
{
    // Export and batch progress show Cancel; plain busy hides it.
    m_busyCancel->setVisible(cancellable);
    m_stack->setCurrentIndex(1);
}

void MainViewWidget::showExportProgress(qsizetype done, qsizetype total)
{
    showProgress(done, total);
    showBusyPage(true);
}

void MainViewWidget::endExportProgress()
{
    // Returns to the lists. The bar keeps its last range until setBusy() or showProgress() sets it
    // again.
    m_stack->setCurrentIndex(0);
}
