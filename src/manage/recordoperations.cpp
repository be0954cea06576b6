// Editing, deleting and copying out the selected record.
#include "integrity/auditlog.h"
#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "manage/storeddata.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/system/delayedfiletags.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

void MainView::showNoFileError()
{
    m_ui.runAlert({AlertRequest::Style::Critical,
                   localizedString(u"Error!"_s),
                   localizedString(u"File not found."_s),
                   {localizedString(u"OK"_s)}});
}

void MainView::showFileCorruptedError()
{
    m_ui.runAlert({AlertRequest::Style::Critical,
                   localizedString(u"Error!"_s),
                   localizedString(u"File appears to be corrupted."_s),
                   {localizedString(u"OK"_s)}});
}

// When `impossible` is set, only an error alert with the impossible key's text is shown and false
// is returned. Otherwise the deletion goes ahead only if the user presses OK, the first of the two
// buttons.
bool MainView::confirmDeletion(bool impossible, QStringView impossibleKey, QStringView titleKey,
                               QStringView questionKey)
{
    if (impossible) {
        m_ui.runAlert({AlertRequest::Style::Critical,
                       localizedString(u"ERROR!"_s),
                       localizedString(impossibleKey.toString()),
                       {localizedString(u"OK"_s)}});
        return false;
    }
    return m_ui.runAlert({AlertRequest::Style::Warning,
                          localizedString(titleKey.toString()),
                          localizedString(questionKey.toString()),
                          {localizedString(u"OK"_s), localizedString(u"Cancel"_s)}}) ==
           AlertFirstButtonReturn;
}

void MainView::showWriteError(const QString &text, const QString &path, const QString &reason)
{
    m_ui.runAlert({AlertRequest::Style::Critical,
                   localizedString(u"Error!"_s),
                   u"%1\n\n%2\n(%3)"_s.arg(text, path, reason),
                   {localizedString(u"OK"_s)}});
}

void MainView::editDocument()
{
    const std::shared_ptr<VelloraDocument> record = m_ui.selectedDocument();
    if (!record) {
        m_ui.beep();
        return;
    }
    // The sheet edits the record in place; its Close logs the record as an import's does.
    m_ui.hideDocumentsCancelButton();
    m_ui.openAddDocumentSheet(record);
}

void MainView::deleteDocument()
{
    const std::shared_ptr<VelloraDocument> record = m_ui.selectedDocument();
    if (!record) {
        m_ui.beep();
        return;
    }
    const std::shared_ptr<VelloraGroup> current = currentGroup();
    // A locked current group or a locked file refuses the deletion outright. The current group may
    // be null, and then only the file lock counts.
    if (!confirmDeletion((current && current->isLocked()) || record->isFileLocked(),
                         localizationKey(u"DELETE_DOCUMENT_IMPOSSIBLE_ALERT"),
                         localizationKey(u"Delete Document"), localizationKey(u"DELETE_DOCUMENT_ALERT")))
        return;

    // Its stored folder goes with the next save; the audit entry still sees the whole record.
    m_document.deleteIDSArray().append(record->uniqueID());
    createLogObjectForDocument(m_document, *record, AuditLogDeleted);
    // The record is taken out of whichever group holds it, found by groupHolding rather than
    // assumed to be the current group. If no group holds it, only the deletion list and the log
    // record it.
    if (const std::shared_ptr<VelloraGroup> group = groupHolding(record)) {
        VelloraDocumentList records = group->documents();
        records.removeAll(record);
        group->setDocuments(records);
        Q_EMIT documentCountChanged(group);
    }
    // The selection is cleared before the list is rearranged, so that nothing points at the
    // removed record. Marking the change is what lets the next save drop the stored folder.
    m_ui.clearDocumentSelection();
    m_ui.rearrangeDocuments();
    m_document.updateChangeCount(Document::ChangeDone);
}

void MainView::createFileCopy()
{
    const std::shared_ptr<VelloraDocument> record = m_ui.selectedDocument();
    if (!record) {
        m_ui.beep();
        return;
    }
    // The stored file must exist and pass its corruption check before the save panel opens, so the
    // user is never asked for a location for a copy that cannot be made.
    if (!QFileInfo::exists(record->fileURL())) {
        showNoFileError();
        return;
    }
    if (record->isFileCorrupted()) {
        showFileCorruptedError();
        return;
    }
    // The suggested name is the record's export name numbered 1. A cancelled panel returns nothing
    // and ends the command.
    const std::optional<QString> location = m_ui.chooseSaveLocation(localizedString(u"Export File Copy"_s),
                                                                    exportedCopyName(*record).numbered(1));
    if (!location)
        return;

    // The save panel has asked whether to replace a file of that name.
    const QFileInfo target(*location);
    // Replace is passed because the panel has already settled any clash with an existing file.
    const ExportFileResult result =
        writeStoredData(*record, target.absolutePath(), {target.fileName(), {}}, ExistingFile::Replace);
    switch (result.outcome) {
    // writeStoredData can still report corruption while writing, and this gets the same alert as
    // the earlier check.
    case ExportFileResult::Outcome::Corrupted:
        showFileCorruptedError();
        return;
    case ExportFileResult::Outcome::Failed:
        showWriteError(localizedString(u"FILE_COPY_NOT_WRITTEN_ALERT"_s), result.path, result.errorString);
        return;
    case ExportFileResult::Outcome::Written:
        // Tags go onto the copy later, only when the preference asks for them. A failed or
        // corrupted copy gets none.
        if (m_document.preferences()->writeFinderTags())
            writeFileTagsLater(result.path, record->tags());
        return;
    }
}
