// The roads that bring one file into the archive and end in the add-document sheet.
#include "integrity/auditlog.h"
#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "manage/recordbuilder.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/system/delays.h"
#include "platform/system/localpath.h"
#include "platform/system/systemlog.h"

#include "localize/localizedstring.h"

#include <QTimer>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

void MainView::receivedDroppedFiles(const QStringList &paths)
{
    if (refuseBeforeFirstSave())
        return;
    m_document.checkForFilesWrapper();
    if (paths.isEmpty()) {
        m_ui.beep();
        return;
    }
    if (paths.size() > 1) {
        m_isFolderGroupBatchAction = false;
        buildBatch(paths);
        return;
    }
    const LocalPathState file = localPathState(paths.constFirst());
    // Folders, and packages that show as one file, are not archived.
    if (!file.exists || file.isDirectory) {
        m_ui.beep();
        return;
    }
    m_ui.setBusy(true);
    const std::shared_ptr<VelloraDocument> record = buildSingleRecord(paths.constFirst());
    if (!record)
        return;
    saveArchive();
    appendToCurrentGroup({record});
    QTimer::singleShot(scaledDelay(360ms), this, [this, record] { showAddDocumentSheet(record); });
}

void MainView::addDocument()
{
    if (refuseBeforeFirstSave())
        return;
    const std::optional<QString> chosen = m_ui.chooseFile(localizedString(u"Select File"_s));
    if (chosen) {
        m_ui.setBusy(true);
        QTimer::singleShot(scaledDelay(360ms), this, [this, path = *chosen] { importSingleFile(path); });
    }
    // Queued after the import, so that the import reaches the saved archive.
    QTimer::singleShot(scaledDelay(360ms), this, [this] { saveArchive(); });
}

void MainView::addScanDocumentWithURL(const QString &path)
{
    m_ui.setBusy(true);
    // The record the scan became, if it became one; the save step needs to know.
    auto scanned = std::make_shared<std::shared_ptr<VelloraDocument>>();
    QTimer::singleShot(scaledDelay(360ms), this, [this, path, scanned] {
        // A scanned page is logged at once, whatever the sheet's answer; a Cancel logs its deletion.
        *scanned = importSingleFile(path);
        if (*scanned)
            createLogObjectForDocument(m_document, **scanned, AuditLogCreated);
        m_scanRecord = *scanned;
    });
    QTimer::singleShot(scaledDelay(360ms), this, [this, path, scanned] {
        // The scanned file is the only copy until its record is in the saved archive.
        if (saveArchive() && *scanned)
            ::unlink(encodeLocalPath(path).constData());
    });
}

std::shared_ptr<VelloraDocument> MainView::buildSingleRecord(const QString &path)
{
    QString error;
    ImportFailure failure = ImportFailure::Unreadable;
    const std::shared_ptr<VelloraDocument> record =
        velloraForURL(m_document, path, currentGroup(), &error, &failure);
    if (!record) {
        qCWarning(velloraLog, "Import failed: %s", qUtf8Printable(error));
        // A file that was read but could not be stored (a full disk) is no unreadable file.
        const QString text = failure == ImportFailure::NotStored
                                 ? u"%1\n\n(%2)"_s.arg(localizedString(u"FILE_NOT_STORED"_s), error)
                                 : localizedString(u"FILE_NOT_READABLE"_s);
        m_ui.runAlert(
            {AlertRequest::Style::Critical, localizedString(u"Error!"_s), text, {localizedString(u"OK"_s)}});
        m_ui.setBusy(false);
        return nullptr;
    }
    if (m_document.preferences()->autoVoucherNumbering())
        record->setSlipNumber(takeNextVoucherNumber(m_document));
    return record;
}

std::shared_ptr<VelloraDocument> MainView::importSingleFile(const QString &path)
{
    m_document.checkForFilesWrapper();
    if (localPathState(path).isDirectory) {
        refuseFileFormat();
        return nullptr;
    }
    const std::shared_ptr<VelloraDocument> record = buildSingleRecord(path);
    if (!record)
        return nullptr;
    appendToCurrentGroup({record});
    QTimer::singleShot(scaledDelay(360ms), this, [this, record] { showAddDocumentSheet(record); });
    return record;
}

void MainView::showAddDocumentSheet(const std::shared_ptr<VelloraDocument> &record)
{
    m_ui.rearrangeDocuments();
    m_ui.selectDocument(record);
    m_ui.setBusy(false);
    m_ui.showDocumentsCancelButton();
    m_ui.openAddDocumentSheet(record);
    const bool numbering = m_document.preferences()->autoVoucherNumbering();
    QTimer::singleShot(scaledDelay(180ms), this, [this, numbering] {
        m_ui.focusSheetField(numbering ? MainViewUi::SheetField::VoucherNumber
                                       : MainViewUi::SheetField::Title);
    });
}

void MainView::closeAddDocumentSheet()
{
    Q_EMIT searchResetRequested();
    if (const std::shared_ptr<VelloraDocument> record = m_ui.selectedDocument())
        createLogObjectForDocument(m_document, *record, AuditLogCreated);
    m_scanRecord.reset();
    m_ui.endSheet(1);
}

void MainView::cancelAddDocumentSheet()
{
    const std::shared_ptr<VelloraDocument> record = m_ui.selectedDocument();
    const std::shared_ptr<VelloraGroup> group = currentGroup();
    if (record && group) {
        VelloraDocumentList records = group->documents();
        records.removeAll(record);
        group->setDocuments(records);
        Q_EMIT documentCountChanged(group);
        // Its stored folder goes with the next save, as a cancelled batch's do.
        m_document.deleteIDSArray().append(record->uniqueID());
        // A scan was logged as created at once; the log must not go on claiming its file.
        if (record == m_scanRecord)
            createLogObjectForDocument(m_document, *record, AuditLogDeleted);
    }
    m_scanRecord.reset();
    const std::shared_ptr<VelloraPreferences> settings = m_document.preferences();
    if (settings->autoVoucherNumbering())
        settings->setVoucherNumber(settings->voucherNumber() - 1);
    m_ui.rearrangeDocuments();
    m_document.updateChangeCount(Document::ChangeDone);
    m_ui.endSheet(0);
}
