#include "app/archivewindow/mainviewwidget.h"

#include "app/common/dialogpresenter.h"
#include "app/common/widgetlocalization.h"
#include "app/sheets/batchsheet.h"
#include "app/sheets/documentsheet.h"
#include "app/sheets/groupsheet.h"
#include "localize/localizedstring.h"
#include "manage/mainview.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QTableView *makeTable(QWidget *parent, const QString &objectName, QStringView accessibleNameBase)
{
    auto *view = new QTableView(parent);
    view->setObjectName(objectName);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(false);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widgetlocalization::localizeAccessibleName(*view, accessibleNameBase);
    return view;
}

} // namespace

MainViewWidget::MainViewWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"mainView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_splitter = new QSplitter(Qt::Horizontal, m_stack);
    m_splitter->setObjectName(u"mainSplitView"_s);
    m_splitter->setChildrenCollapsible(false);
    m_groupsView = makeTable(m_splitter, u"groupsTable"_s, localizationKey(u"GROUPS_TABLE_NAME"));
    m_documentsView = makeTable(m_splitter, u"documentsTable"_s, localizationKey(u"DOCUMENTS_TABLE_NAME"));
    m_groupsView->setMinimumWidth(minimumGroupsWidth);
    m_splitter->addWidget(m_groupsView);
    m_splitter->addWidget(m_documentsView);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    connect(m_splitter, &QSplitter::splitterMoved, this, &MainViewWidget::keepGroupsPaneWithinLimits);
    m_stack->addWidget(m_splitter);

    auto *busy = new QWidget(m_stack);
    busy->setObjectName(u"busyView"_s);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addStretch();
    m_busyLabel = new QLabel(busy);
    m_busyLabel->setAlignment(Qt::AlignCenter);
    widgetlocalization::localize(*m_busyLabel, localizationKey(u"BUSY_LABEL"));
    busyLayout->addWidget(m_busyLabel);
    m_busyBar = new QProgressBar(busy);
    m_busyBar->setObjectName(u"busyProgress"_s);
    m_busyBar->setRange(0, 0);
    m_busyBar->setMaximumWidth(360);
    widgetlocalization::localizeAccessibleName(*m_busyBar, localizationKey(u"BUSY_LABEL"));
    busyLayout->addWidget(m_busyBar, 0, Qt::AlignHCenter);
    busyLayout->addStretch();
    m_stack->addWidget(busy);
}

MainViewWidget::~MainViewWidget() = default;

bool MainViewWidget::isBusy() const
{
    return m_stack->currentIndex() == 1;
}

void MainViewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    keepGroupsPaneWithinLimits();
}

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
    m_busyBar->setRange(0, 0);
    m_stack->setCurrentIndex(busy ? 1 : 0);
}

void MainViewWidget::showBatchProgress(qsizetype done, qsizetype total)
{
    m_busyBar->setRange(0, int(std::min<qsizetype>(total, std::numeric_limits<int>::max())));
    m_busyBar->setValue(int(std::min(done, total)));
}

void MainViewWidget::showDocumentsCancelButton()
{
    m_documentsCancelShown = true;
}

void MainViewWidget::hideDocumentsCancelButton()
{
    m_documentsCancelShown = false;
}

std::optional<QString> MainViewWidget::chooseFile(const QString &title)
{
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
    return nullptr;
}

std::shared_ptr<VelloraDocument> MainViewWidget::selectedDocument() const
{
    return nullptr;
}

void MainViewWidget::selectDocument(const std::shared_ptr<VelloraDocument> &) {}

void MainViewWidget::clearDocumentSelection() {}

void MainViewWidget::rearrangeDocuments() {}

void MainViewWidget::rearrangeGroups() {}

void MainViewWidget::showSheet(Sheet *sheet, void (MainView::*close)(), void (MainView::*cancel)())
{
    if (m_sheet)
        m_sheet->done(0);
    m_sheet = sheet;
    // The sheet asks; the main view's logic decides and ends it through endSheet().
    connect(sheet, &Sheet::closeRequested, this, [this, close] {
        if (m_mainView)
            (m_mainView->*close)();
    });
    connect(sheet, &Sheet::cancelRequested, this, [this, cancel] {
        if (m_mainView)
            (m_mainView->*cancel)();
    });
    sheet->open();
}

void MainViewWidget::openAddDocumentSheet(const std::shared_ptr<VelloraDocument> &record)
{
    if (!m_mainView || !record)
        return;
    MainView *mainView = m_mainView;
    auto completions = [mainView](const QString &prefix) {
        qsizetype selected = 0;
        return mainView->tokenFieldCompletionsForSubstring(prefix, 0, &selected);
    };
    showSheet(new DocumentSheet(record, m_documentsCancelShown, completions, window()),
              &MainView::closeAddDocumentSheet, &MainView::cancelAddDocumentSheet);
}

void MainViewWidget::openBatchSheet()
{
    if (!m_mainView)
        return;
    MainView *mainView = m_mainView;
    auto completions = [mainView](const QString &prefix) {
        qsizetype selected = 0;
        return mainView->tokenFieldCompletionsForSubstring(prefix, 0, &selected);
    };
    showSheet(new BatchSheet(m_mainView->batchFields(), completions, window()),
              &MainView::closeAddBatchDocumentsSheet, &MainView::cancelAddBatchDocumentsSheet);
}

void MainViewWidget::endSheet(int code)
{
    if (m_sheet)
        m_sheet->done(code);
}

void MainViewWidget::focusSheetField(SheetField field)
{
    if (auto *document = qobject_cast<DocumentSheet *>(m_sheet.data()))
        document->focusField(field);
    else if (auto *batch = qobject_cast<BatchSheet *>(m_sheet.data()); batch && field == SheetField::Comment)
        batch->focusComment();
}

void MainViewWidget::selectGroup(const std::shared_ptr<VelloraGroup> &) {}

void MainViewWidget::openGroupSheet(const std::shared_ptr<VelloraGroup> &group, bool offersCancel)
{
    if (!m_mainView || !group)
        return;
    showSheet(new GroupSheet(group, offersCancel, window()), &MainView::closeAddGroupSheet,
              &MainView::cancelAddGroupSheet);
}

void MainViewWidget::scrollGroupToVisible(const std::shared_ptr<VelloraGroup> &) {}

void MainViewWidget::scrollDocumentToVisible(const std::shared_ptr<VelloraDocument> &) {}

void MainViewWidget::setScanSegmentEnabled(bool) {}

bool MainViewWidget::isPreviewPanelVisible() const
{
    return false;
}

void MainViewWidget::reloadPreviewPanel() {}
