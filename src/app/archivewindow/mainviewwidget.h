#pragma once

#include "app/sheets/sheet.h"
#include "app/sheets/tagfield.h"
#include "manage/mainviewui.h"
#include "manage/recordimagecache.h"

#include <QPointer>
#include <QWidget>

class Document;
class DocumentsModel;
class GroupsModel;
class MainView;
class PreviewPanel;
class PreviewPanelControl;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QProgressBar;

// The archive window's main view: the groups list beside the documents list, and the busy view
// that replaces both while the archive works. It is the window side of the main view's logic.
class MainViewWidget final : public QWidget, public MainViewUi
{
    Q_OBJECT

public:
    // The narrowest the groups pane gets; at most a 3.33rd of the window's width.
    static constexpr int minimumGroupsWidth = 229;

    explicit MainViewWidget(QWidget *parent = nullptr);
    ~MainViewWidget() override;

    // The archive and the logic this view shows; the window attaches them right after making
    // both, and detaches them before they go.
    void attach(Document &document, MainView *mainView);
    void detach();
    Sheet *openSheet() const { return m_sheet; }

    QTableView *groupsView() const { return m_groupsView; }
    QTableView *documentsView() const { return m_documentsView; }
    bool isBusy() const;
    // The preview of the selected record: its command (menu and toolbar) and its window, which
    // exists while an archive is attached.
    void generateQuickLook();
    PreviewPanel *previewPanel() const { return m_preview; }
    // The Cancel button of the busy view, for work other than the main view's own exports.
    QPushButton *busyCancelButton() const { return m_busyCancel; }

    // MainViewUi
    int runAlert(const AlertRequest &alert) override;
    void beep() override;
    void setBusy(bool busy) override;
    void showDocumentsCancelButton() override;
    void hideDocumentsCancelButton() override;
    std::optional<QString> chooseFile(const QString &title) override;
    QStringList chooseFiles(const QString &title) override;
    std::optional<QString> chooseFolder(const QString &title) override;
    std::optional<QString> chooseSaveLocation(const QString &title, const QString &proposedName) override;
    std::shared_ptr<VelloraGroup> currentGroup() const override;
    std::shared_ptr<VelloraDocument> selectedDocument() const override;
    void selectDocument(const std::shared_ptr<VelloraDocument> &record) override;
    void clearDocumentSelection() override;
    void rearrangeDocuments() override;
    void rearrangeGroups() override;
    void openAddDocumentSheet(const std::shared_ptr<VelloraDocument> &record) override;
    void openBatchSheet() override;
    void endSheet(int code) override;
    void focusSheetField(SheetField field) override;
    void selectGroup(const std::shared_ptr<VelloraGroup> &group) override;
    void openGroupSheet(const std::shared_ptr<VelloraGroup> &group, bool offersCancel) override;
    void showBatchProgress(qsizetype done, qsizetype total) override;
    void scrollGroupToVisible(const std::shared_ptr<VelloraGroup> &group) override;
    void scrollDocumentToVisible(const std::shared_ptr<VelloraDocument> &record) override;
    void setScanSegmentEnabled(bool enabled) override;
    bool isPreviewPanelVisible() const override;
    void reloadPreviewPanel() override;
    void focusContainerTitle() override;
    void showExportProgress(qsizetype done, qsizetype total) override;
    void endExportProgress() override;

Q_SIGNALS:
    // The selection of either list changed; the window's commands are enabled afresh.
    void selectionChanged();
    // A key or a double click in a list asks for one of the window's commands.
    void commandRequested(const QString &action);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepGroupsPaneWithinLimits();
    // How a sheet's Close or Cancel reaches the main view. A plain function rather than a member
    // pointer: GCC's vptr check on a call through a member pointer reads a wrong address.
    using SheetEnd = void (*)(MainView &);
    void showSheet(Sheet *sheet, SheetEnd close, SheetEnd cancel);
    // The tags offered while a sheet's tag field is typed in.
    TagField::Completions tagCompletions() const;
    void groupsSelectionChanged();
    void showBusyPage(bool cancellable);
    static bool isListCommandKey(const QKeyEvent &key);
    bool handleListKey(QObject *list, const QKeyEvent &key);
    // Typed letters select the next row whose title starts with them (type-ahead).
    static bool isTypeAhead(const QKeyEvent &key);
    static void searchTitles(QTableView *list, int titleColumn);
    void showProgress(qsizetype done, qsizetype total);
    bool handleDrag(QObject *viewport, QEvent *event);
    void restoreHeader();
    void saveHeader();

    QStackedWidget *m_stack = nullptr;
    QSplitter *m_splitter = nullptr;
    QTableView *m_groupsView = nullptr;
    QTableView *m_documentsView = nullptr;
    QProgressBar *m_busyBar = nullptr;
    QPushButton *m_busyCancel = nullptr;
    QWidget *m_setupBanner = nullptr;
    QLineEdit *m_containerTitle = nullptr;
    Document *m_document = nullptr;
    MainView *m_mainView = nullptr;
    GroupsModel *m_groupsModel = nullptr;
    DocumentsModel *m_documentsModel = nullptr;
    RecordImageCache m_images{32};
    QPointer<Sheet> m_sheet;
    PreviewPanel *m_preview = nullptr;
    std::unique_ptr<PreviewPanelControl> m_previewControl;
    // Whether the sheet about to open offers Cancel: only for records just imported.
    bool m_documentsCancelShown = false;
};
