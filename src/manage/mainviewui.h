#pragma once

#include "package/documentui.h"

#include <QStringList>

#include <memory>
#include <optional>

class VelloraDocument;
class VelloraGroup;

// What the main view's logic needs of the archive window. The window implements it; tests fake it.
class MainViewUi
{
public:
    enum class SheetField { Title, VoucherNumber, Comment };

    virtual ~MainViewUi() = default;

    // An alert as a sheet on the archive window; answers 1000 for the first button, …
    virtual int runAlert(const AlertRequest &alert) = 0;
    virtual void beep() = 0;
    // Hides the split view and runs the busy indicator while true; shows the split view again.
    virtual void setBusy(bool busy) = 0;
    virtual void showDocumentsCancelButton() = 0;

    // The open panel for one file, or for several; nothing (or empty) when cancelled.
    virtual std::optional<QString> chooseFile(const QString &title) = 0;
    virtual QStringList chooseFiles(const QString &title) = 0;

    // The selection of the groups and documents lists.
    virtual std::shared_ptr<VelloraGroup> currentGroup() const = 0;
    virtual std::shared_ptr<VelloraDocument> selectedDocument() const = 0;
    virtual void selectDocument(const std::shared_ptr<VelloraDocument> &record) = 0;
    virtual void clearDocumentSelection() = 0;
    virtual void rearrangeDocuments() = 0;
    virtual void rearrangeGroups() = 0;

    // The add-document sheet edits `record` in place; the batch sheet edits the main view's batch
    // fields. Both end with a code: 1 for Close, 0 for Cancel.
    virtual void openAddDocumentSheet(const std::shared_ptr<VelloraDocument> &record) = 0;
    virtual void openBatchSheet() = 0;
    virtual void endSheet(int code) = 0;
    virtual void focusSheetField(SheetField field) = 0;

    // Groups. The open panel for one folder (nothing when cancelled); selecting a group in the
    // groups list; the group sheet, which edits `group` in place and offers Cancel only for a
    // new group; how far the building of a batch has come while the window is busy.
    virtual std::optional<QString> chooseFolder(const QString &title) = 0;
    virtual void selectGroup(const std::shared_ptr<VelloraGroup> &group) = 0;
    virtual void openGroupSheet(const std::shared_ptr<VelloraGroup> &group, bool offersCancel) = 0;
    virtual void showBatchProgress(qsizetype done, qsizetype total) = 0;
    // Record operations, exports and the lists' selection.
    virtual void hideDocumentsCancelButton() = 0;
    // The save panel for a file copy or an export folder; nothing when cancelled.
    virtual std::optional<QString> chooseSaveLocation(const QString &title, const QString &proposedName) = 0;
    virtual void scrollGroupToVisible(const std::shared_ptr<VelloraGroup> &group) = 0;
    virtual void scrollDocumentToVisible(const std::shared_ptr<VelloraDocument> &record) = 0;
    // The toolbar's scan segment.
    virtual void setScanSegmentEnabled(bool enabled) = 0;
    virtual bool isPreviewPanelVisible() const = 0;
    virtual void reloadPreviewPanel() = 0;
    // First set-up of a new archive: the container title field takes the focus, its text selected.
    virtual void focusContainerTitle() = 0;
    // An export runs: a determinate progress with a Cancel button that calls
    // MainView::cancelExport, while the window stays responsive and its archive commands are
    // disabled. `done` never falls back. The export has ended (done, failed or cancelled) with
    // endExportProgress, before any alert about it.
    virtual void showExportProgress(qsizetype done, qsizetype total) = 0;
    virtual void endExportProgress() = 0;
};
