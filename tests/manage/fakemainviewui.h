/*
 * FakeMainViewUi is a MainViewUi for tests: each override either stores its arguments or counts
 * its calls in a public field, or returns a public answer field, and a few do nothing. A test sets
 * the answer fields before driving the main view and reads the stored fields afterwards. Some
 * fields are shared by overrides that read and write them: selectGroup writes the group that
 * currentGroup returns, and selectDocument and clearDocumentSelection change the document that
 * selectedDocument returns.
 */
#pragma once

#include "manage/mainviewui.h"

#include <QList>

#include <functional>

// Records what the main view asks of its window and answers as told.
class FakeMainViewUi final : public MainViewUi
{
public:
    // The alert is stored before answering; with two queued answers, the first two alerts take
    // them in order and the third gets alertAnswer.
    int runAlert(const AlertRequest &alert) override
    {
        alerts.append(alert);
        return alertAnswers.isEmpty() ? alertAnswer : alertAnswers.takeFirst();
    }
    void beep() override { ++beeps; }
    void setBusy(bool isBusy) override { busy = isBusy; }
    void showDocumentsCancelButton() override {}
    // The title is ignored; every call returns the same preset chosenFile.
    std::optional<QString> chooseFile(const QString &) override { return chosenFile; }
    QStringList chooseFiles(const QString &) override { return chosenFiles; }
    std::shared_ptr<VelloraGroup> currentGroup() const override { return group; }
    std::shared_ptr<VelloraDocument> selectedDocument() const override { return selected; }
    void selectDocument(const std::shared_ptr<VelloraDocument> &record) override { selected = record; }
    void clearDocumentSelection() override { selected.reset(); }
    void rearrangeDocuments() override {}
    void rearrangeGroups() override {}
    void openAddDocumentSheet(const std::shared_ptr<VelloraDocument> &record) override
    {
        sheetRecord = record;
    }
    void openBatchSheet() override { ++batchSheets; }
    void endSheet(int code) override { endedSheets.append(code); }
    void focusSheetField(SheetField field) override { focused = field; }

    void hideDocumentsCancelButton() override { cancelButtonHidden = true; }
    // Stores both arguments and returns saveLocation, which is empty unless a test sets it.
    std::optional<QString> chooseSaveLocation(const QString &title, const QString &proposedName) override
    {
        savePanelTitle = title;
        proposedSaveName = proposedName;
        return saveLocation;
    }
    void scrollGroupToVisible(const std::shared_ptr<VelloraGroup> &shown) override { scrolledGroup = shown; }
    void scrollDocumentToVisible(const std::shared_ptr<VelloraDocument> &shown) override
    {
        scrolledDocument = shown;
    }
    void setScanSegmentEnabled(bool enabled) override { scanSegmentEnabled = enabled; }
    bool isPreviewPanelVisible() const override { return previewPanelVisible; }
    void reloadPreviewPanel() override { ++previewReloads; }
    void focusContainerTitle() override { ++containerTitleFocused; }
    // The pair is stored before the hook runs, so a test can act in the middle of an export and
    // already see the current progress.
    void showExportProgress(qsizetype done, qsizetype total) override
    {
        exportProgress.append({done, total});
        if (onExportProgress)
            onExportProgress(done, total);
    }
    void endExportProgress() override { ++exportsEnded; }

    QList<AlertRequest> alerts;
    int beeps = 0;
    bool busy = false;
    std::optional<QString> chosenFile;
    QStringList chosenFiles;
    std::shared_ptr<VelloraGroup> group;
    std::shared_ptr<VelloraDocument> selected;
    std::shared_ptr<VelloraDocument> sheetRecord;
    int batchSheets = 0;
    QList<int> endedSheets;
    // Stays empty until focusSheetField is called, so a test can tell that no field was focused.
    std::optional<SheetField> focused;

    std::optional<QString> chooseFolder(const QString &) override { return chosenFolder; }
    void selectGroup(const std::shared_ptr<VelloraGroup> &selectedGroup) override { group = selectedGroup; }
    void openGroupSheet(const std::shared_ptr<VelloraGroup> &edited, bool offersCancel) override
    {
        sheetGroup = edited;
        sheetOffersCancel = offersCancel;
    }
    void showBatchProgress(qsizetype done, qsizetype total) override { progress.append({done, total}); }

    // Used for every alert once alertAnswers is empty.
    int alertAnswer = AlertFirstButtonReturn;
    std::optional<QString> chosenFolder;
    std::shared_ptr<VelloraGroup> sheetGroup;
    bool sheetOffersCancel = false;
    QList<std::pair<qsizetype, qsizetype>> progress;
    bool cancelButtonHidden = false;
    QString savePanelTitle;
    QString proposedSaveName;
    std::optional<QString> saveLocation;
    std::shared_ptr<VelloraGroup> scrolledGroup;
    std::shared_ptr<VelloraDocument> scrolledDocument;
    // Empty until the first call, which tells "never set" apart from false.
    std::optional<bool> scanSegmentEnabled;
    bool previewPanelVisible = false;
    int previewReloads = 0;
    // Answers to the alerts in turn; `alertAnswer` when none is left.
    QList<int> alertAnswers;
    int containerTitleFocused = 0;
    QList<std::pair<qsizetype, qsizetype>> exportProgress;
    // Called from showExportProgress only when set.
    std::function<void(qsizetype done, qsizetype total)> onExportProgress;
    int exportsEnded = 0;
};
