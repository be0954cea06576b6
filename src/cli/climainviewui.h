#pragma once

#include "manage/mainviewui.h"

#include <QElapsedTimer>
#include <QEventLoop>

// The main view's window on a terminal: the current group is the one the command names, alerts go
// to standard error, and an opened sheet ends the wait of the command that imports. A critical
// alert ends it too; a warning only informs, and the road goes on.
class CliMainViewUi final : public MainViewUi
{
public:
    explicit CliMainViewUi(std::shared_ptr<VelloraGroup> group) : m_group(std::move(group))
    {
        m_sinceStart.start();
    }
    // The record a command works on, and where a command saves a copy or an export.
    void setSelectedDocument(std::shared_ptr<VelloraDocument> record) { m_sheetRecord = std::move(record); }
    void setSaveLocation(const QString &path) { m_saveLocation = path; }

    // Runs the event loop until a sheet opens or the import gives up.
    void waitForSheet()
    {
        if (!m_finished)
            m_loop.exec();
    }
    std::shared_ptr<VelloraDocument> sheetRecord() const { return m_sheetRecord; }
    bool batchSheetOpened() const { return m_batchSheetOpened; }
    QStringList problems() const { return m_problems; }

    int runAlert(const AlertRequest &alert) override;
    void beep() override;
    void setBusy(bool) override {}
    void showDocumentsCancelButton() override {}
    std::optional<QString> chooseFile(const QString &) override { return std::nullopt; }
    QStringList chooseFiles(const QString &) override { return {}; }
    std::shared_ptr<VelloraGroup> currentGroup() const override { return m_group; }
    std::shared_ptr<VelloraDocument> selectedDocument() const override { return m_sheetRecord; }
    void selectDocument(const std::shared_ptr<VelloraDocument> &record) override { m_sheetRecord = record; }
    void clearDocumentSelection() override { m_sheetRecord.reset(); }
    void rearrangeDocuments() override {}
    void rearrangeGroups() override {}
    void openAddDocumentSheet(const std::shared_ptr<VelloraDocument> &record) override;
    void openBatchSheet() override;
    void endSheet(int) override {}
    void focusSheetField(SheetField) override {}
    std::optional<QString> chooseFolder(const QString &) override { return std::nullopt; }
    void selectGroup(const std::shared_ptr<VelloraGroup> &group) override { m_group = group; }
    void openGroupSheet(const std::shared_ptr<VelloraGroup> &group, bool) override { m_sheetGroup = group; }
    void showBatchProgress(qsizetype done, qsizetype total) override;
    // The group that the group sheet edits.
    std::shared_ptr<VelloraGroup> sheetGroup() const { return m_sheetGroup; }
    void hideDocumentsCancelButton() override {}
    std::optional<QString> chooseSaveLocation(const QString &, const QString &) override
    {
        return m_saveLocation;
    }
    void scrollGroupToVisible(const std::shared_ptr<VelloraGroup> &) override {}
    void scrollDocumentToVisible(const std::shared_ptr<VelloraDocument> &) override {}
    void setScanSegmentEnabled(bool) override {}
    bool isPreviewPanelVisible() const override { return false; }
    void reloadPreviewPanel() override {}
    void focusContainerTitle() override {}
    void showExportProgress(qsizetype done, qsizetype total) override;
    void endExportProgress() override;
    // Runs the event loop until the export that was started has ended.
    void waitForExport()
    {
        if (!m_exportEnded)
            m_exportLoop.exec();
    }

private:
    // A long run shows a line that counts up in place, once it has taken a second.
    void printProgress(qsizetype done, qsizetype total, const char *what);
    void finish()
    {
        m_finished = true;
        m_loop.quit();
    }

    std::shared_ptr<VelloraGroup> m_group;
    std::shared_ptr<VelloraDocument> m_sheetRecord;
    bool m_batchSheetOpened = false;
    QStringList m_problems;
    QEventLoop m_loop;
    bool m_finished = false;
    std::shared_ptr<VelloraGroup> m_sheetGroup;
    QElapsedTimer m_sinceStart;
    bool m_progressShown = false;
    std::optional<QString> m_saveLocation;
    QEventLoop m_exportLoop;
    bool m_exportEnded = false;
};
