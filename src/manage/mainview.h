#pragma once

#include "manage/sortdescriptor.h"
#include "model/modeltypes.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class Document;
class ExportRunner;
class MainViewUi;
class TextRecognitionQueue;
struct ExportOutcome;
struct GroupsDrop;

// The common metadata a batch sheet gives to every record of a batch.
struct BatchFields
{
    QString batchSheetTitle;
    bool lockBatchDocuments = false;
    qint64 colorTagBatchDocuments = 7;
    bool voucherNumberingBatchDocuments = false;
    QString voucherPrefixBatchDocuments;
    qint64 voucherNumberBatchDocuments = 0;
    QString voucherSuffixBatchDocuments;
    QStringList tagsBatchDocuments;
    // Kept between batches: the sheet offers the last comment again.
    QString commentBatchDocuments;
};

// The archive window's main view logic: bringing files into the archive, groups, work on records,
// exports, sort and tags. It changes the model through the archive controller and reaches the
// user only through MainViewUi.
class MainView final : public QObject
{
    Q_OBJECT

public:
    MainView(Document &document, MainViewUi &ui, QObject *parent = nullptr);
    // An export still running is cancelled and waited for.
    ~MainView() override;

    // Single files: a dropped path, the open panel, a scanned page (a temporary file that is
    // deleted afterwards). Several dropped paths, or the open panel for several files, make a batch.
    void receivedDroppedFiles(const QStringList &paths);
    void addDocument();
    void addScanDocumentWithURL(const QString &path);
    void addBatchDocuments();

    void closeAddDocumentSheet();
    void cancelAddDocumentSheet();
    void closeAddBatchDocumentsSheet();
    void cancelAddBatchDocumentsSheet();

    // The batch being prepared and the fields of its sheet.
    const VelloraDocumentList &batchDocuments() const { return m_batchDocuments; }
    qsizetype batchArrayCount() const { return m_batchDocuments.size(); }
    BatchFields &batchFields() { return m_batch; }
    // Set when the batch came from a folder that made a new group.
    void setFolderGroupBatchAction(bool folderGroup) { m_isFolderGroupBatchAction = folderGroup; }
    // The files of a batch are read in while the window shows their progress and stays responsive.
    // A cancel takes back what was read and the group a folder made, and no sheet opens.
    bool isBuildingBatch() const { return m_batchBuild != nullptr; }
    void cancelBatchImport();

    std::shared_ptr<VelloraGroup> currentGroup() const;

    // Reads the text of scans and photos in the background after the archive opens and after each
    // import is saved, once passes are allowed to start by themselves.
    TextRecognitionQueue &textRecognition() { return *m_recognition; }

    // Groups: made by hand in the group sheet, or from a folder whose files become a batch (from
    // the open panel, or a folder dropped on the groups list); edited, deleted and reordered.
    void addGroup();
    void closeAddGroupSheet();
    void cancelAddGroupSheet();
    void editGroup();
    void deleteGroup();
    void addFolderGroup();
    void createFolderGroupFromFolderPath(const QString &path);
    // Files of the last batch that could not be read, each with the reason; they were left out.
    const QStringList &unreadableBatchFiles() const { return m_unreadableBatchFiles; }
    // Paths of the last batch that were left out without an alert (missing, folders, packages),
    // each with the reason.
    const QStringList &skippedBatchFiles() const { return m_skippedBatchFiles; }
    // The container's groups at `indexes` moved as one block to the drop row `toIndex`; answers
    // the rows where they now stand.
    QList<qsizetype> moveGroupsFromIndexes(const QList<qsizetype> &indexes, qsizetype toIndex);
    // A record dropped on another group; false (and nothing changes) when it is already there.
    bool moveDocumentToGroup(const std::shared_ptr<VelloraDocument> &record,
                             const std::shared_ptr<VelloraGroup> &group);
    // A drop on the groups list: a record to the group at the drop row, the list's own rows
    // reordered, or a folder (not the archive package or one inside it) as a new group. False
    // when it is refused.
    bool acceptGroupsDrop(const GroupsDrop &drop);
    // The keyboard's routes for those drags: the selected record to the group at `groupIndex` in
    // the container's order, the selected group one row up or down. A beep when nothing moves.
    void moveSelectedDocumentToGroup(qsizetype groupIndex);
    void moveSelectedGroupUp();
    void moveSelectedGroupDown();
    // Every group's record count is shown afresh.
    void updateDocumentsCount();
    // Work on the selected record, and exports of the selected group or the whole archive.
    void editDocument();
    void deleteDocument();
    void createFileCopy();
    void exportGroup();
    void exportDocument();
    // An export runs on a worker thread while the window shows its progress; Cancel takes back
    // what it wrote. Another export does not start meanwhile.
    bool isExporting() const { return m_exportRunner != nullptr; }
    void cancelExport();
    void showNoFileError();
    void showFileCorruptedError();
    // The lists' selection changed.
    void groupsSelectionDidChange();
    void documentsSelectionDidChange();
    // The window's view has loaded: a new archive's first set-up starts at its title. The set-up
    // confirmation marks it done and saves.
    void mainViewDidLoad();
    void letsDoIt();
    // Whether the window's action (for example "createFileCopy:") is enabled now; none while an
    // export runs.
    bool validateUserInterfaceItem(QStringView action) const;
    // What makes an export's summary PDF (exportSummaryPDF unless replaced); empty bytes: failed.
    using SummaryBuilder =
        std::function<QByteArray(const QString &title, const QString &description,
                                 const VelloraDocumentList &records, bool includeComment, bool includeTags)>;
    void setSummaryBuilder(SummaryBuilder builder) { m_summaryBuilder = std::move(builder); }

    // The order of the documents list, and the tags offered while typing. Builds the sort key from the
    // archive settings and announces it to the documents list.
    void applySortDescriptor();
    const SortDescriptor &sortDescriptor() const { return m_sortDescriptor; }
    QStringList allTags() const;
    // The delegate of the tag token fields: completions of a tag being typed; the text edited
    // for a tag is the tag itself.
    QStringList tokenFieldCompletionsForSubstring(const QString &substring, qsizetype indexOfToken,
                                                  qsizetype *indexOfSelectedItem) const;
    QString tokenFieldEditingStringForRepresentedObject(const QVariant &representedObject) const;

Q_SIGNALS:
    // A group's list of records changed; lists that show its count refresh.
    void documentCountChanged(const std::shared_ptr<VelloraGroup> &group);
    // The search popover starts over with all records.
    void searchResetRequested();
    // The documents list takes a new order.
    void sortDescriptorChanged(const SortDescriptor &sortDescriptor);
    // A batch being read in or an export started or ended: the window's commands are enabled afresh.
    void longWorkChanged();

private:
    bool refuseBeforeFirstSave();
    void refuseFileFormat();
    // Saves the archive; a failure is shown with its reason and the changes stay marked.
    bool saveArchive();
    std::shared_ptr<VelloraDocument> buildSingleRecord(const QString &path);
    std::shared_ptr<VelloraDocument> importSingleFile(const QString &path);
    void appendToCurrentGroup(const VelloraDocumentList &records);
    void showAddDocumentSheet(const std::shared_ptr<VelloraDocument> &record);
    void buildBatch(const QStringList &paths);
    void prepareBatchSheet();
    struct BatchBuild;
    void buildBatchRecords(const QStringList &paths);
    void buildBatchSlice(const std::weak_ptr<BatchBuild> &build);
    void addBatchFile(const QString &path, const std::shared_ptr<VelloraGroup> &group);
    // The records read for the batch are not kept, nor the group its folder made.
    void discardBatch();
    std::shared_ptr<VelloraGroup> createGroup() const;
    void appendGroup(const std::shared_ptr<VelloraGroup> &group);
    void removeGroup(const std::shared_ptr<VelloraGroup> &group);
    void startFolderGroup(const QString &path, std::chrono::milliseconds delay);
    void buildFolderGroup(const QString &path);
    // The group whose list holds the record, if any.
    std::shared_ptr<VelloraGroup> groupHolding(const std::shared_ptr<VelloraDocument> &record) const;
    // An impossible deletion only says so; otherwise the user confirms it with OK.
    bool confirmDeletion(bool impossible, QStringView impossibleKey, QStringView titleKey,
                         QStringView questionKey);
    // `text` is already localised.
    void showWriteError(const QString &text, const QString &path, const QString &reason);
    void exportRecords(const QString &folder, const QString &title, const QString &description,
                       const VelloraDocumentList &records);
    void finishExport(const ExportOutcome &outcome);

    Document &m_document;
    MainViewUi &m_ui;
    VelloraDocumentList m_batchDocuments;
    BatchFields m_batch;
    bool m_isFolderGroupBatchAction = false;
    QStringList m_unreadableBatchFiles;
    QStringList m_skippedBatchFiles;
    // The scanned record whose sheet is open: it was logged as created before the sheet opened.
    std::shared_ptr<VelloraDocument> m_scanRecord;
    SortDescriptor m_sortDescriptor;
    SummaryBuilder m_summaryBuilder;
    ExportRunner *m_exportRunner = nullptr;
    std::shared_ptr<BatchBuild> m_batchBuild;
    TextRecognitionQueue *m_recognition;
};
