// The roads that bring several files into the archive at once and end in the batch sheet.
#include "integrity/auditlog.h"
#include "localize/localizedstring.h"
#include "manage/archivepackage.h"
#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "manage/recordbuilder.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/system/delays.h"
#include "platform/system/localpath.h"
#include "platform/system/systemlog.h"
#include "values/stringconversions.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A long batch reports its progress about this often.
constexpr std::chrono::milliseconds progressInterval = 100ms;
// An alert names at most this many files that were left out, then how many more there are.
constexpr qsizetype maxListedFiles = 10;

} // namespace

void MainView::addBatchDocuments()
{
    if (refuseBeforeFirstSave())
        return;
    const QStringList chosen = m_ui.chooseFiles(localizedString(u"Select File"_s));
    if (chosen.isEmpty())
        return;
    m_isFolderGroupBatchAction = false;
    buildBatch(chosen);
}

void MainView::buildBatch(const QStringList &paths)
{
    m_ui.setBusy(true);
    buildBatchRecords(paths);
}

// The files of a batch being read in, a slice at a time between turns of the event loop, so that
// the window keeps drawing its progress and takes a Cancel.
struct MainView::BatchBuild
{
    QStringList paths;
    qsizetype next = 0;
    std::shared_ptr<VelloraGroup> group;
};

void MainView::buildBatchRecords(const QStringList &paths)
{
    m_batchDocuments.clear();
    m_batch.tagsBatchDocuments.clear();
    m_unreadableBatchFiles.clear();
    m_skippedBatchFiles.clear();
    m_batchBuild = std::make_shared<BatchBuild>(BatchBuild{paths, 0, currentGroup()});
    Q_EMIT longWorkChanged();
    m_ui.showBatchProgress(0, paths.size());
    buildBatchSlice(m_batchBuild);
}

void MainView::buildBatchSlice(const std::weak_ptr<BatchBuild> &weakBuild)
{
    const std::shared_ptr<BatchBuild> build = weakBuild.lock();
    // Cancelled meanwhile: the cancel has already taken back what was read.
    if (!build || build != m_batchBuild)
        return;
    QElapsedTimer slice;
    slice.start();
    while (build->next < build->paths.size() && slice.elapsed() < progressInterval.count())
        addBatchFile(build->paths.at(build->next++), build->group);
    m_ui.showBatchProgress(build->next, build->paths.size());
    if (build->next < build->paths.size()) {
        QTimer::singleShot(0, this, [this, weakBuild] { buildBatchSlice(weakBuild); });
        return;
    }
    m_batchBuild.reset();
    Q_EMIT longWorkChanged();
    saveArchive();
    QTimer::singleShot(scaledDelay(360ms), this, [this] { prepareBatchSheet(); });
}

void MainView::addBatchFile(const QString &path, const std::shared_ptr<VelloraGroup> &group)
{
    const LocalPathState file = localPathState(path);
    // Missing entries, folders and packages are left out without an alert, but named among the
    // files left out; a link that leads nowhere (or round in a loop) is there for the user to
    // see, so it is reported as unreadable.
    if (!file.exists && !file.isLink) {
        m_skippedBatchFiles.append(u"%1: there is no such file"_s.arg(path));
        return;
    }
    if (file.isDirectory) {
        m_skippedBatchFiles.append(isArchivePackage(path)
                                       ? u"%1: an archive package is not imported"_s.arg(path)
                                       : u"%1: a folder is not imported"_s.arg(path));
        return;
    }
    QString error;
    if (const auto record = velloraForURL(m_document, path, group, &error)) {
        m_batchDocuments.append(record);
    } else {
        qCWarning(velloraLog, "Import failed: %s", qUtf8Printable(error));
        m_unreadableBatchFiles.append(error);
    }
}

void MainView::cancelBatchImport()
{
    if (!m_batchBuild)
        return;
    m_batchBuild.reset();
    discardBatch();
    m_batchDocuments.clear();
    m_ui.setBusy(false);
    Q_EMIT longWorkChanged();
}

void MainView::discardBatch()
{
    for (const std::shared_ptr<VelloraDocument> &record : std::as_const(m_batchDocuments))
        m_document.deleteIDSArray().append(record->uniqueID());
    if (m_isFolderGroupBatchAction) {
        if (const std::shared_ptr<VelloraGroup> group = currentGroup())
            removeGroup(group);
        m_isFolderGroupBatchAction = false;
    }
}

void MainView::prepareBatchSheet()
{
    m_ui.setBusy(false);
    if (!m_unreadableBatchFiles.isEmpty()) {
        // The rest of the batch goes on; the user learns which files stayed outside the archive.
        QStringList shown = m_unreadableBatchFiles.mid(0, maxListedFiles);
        if (m_unreadableBatchFiles.size() > maxListedFiles)
            shown.append(u"… +%1"_s.arg(m_unreadableBatchFiles.size() - maxListedFiles));
        m_ui.runAlert({AlertRequest::Style::Warning,
                       localizedString(u"Error!"_s),
                       localizedString(u"FILES_NOT_ARCHIVED_ALERT"_s) + u"\n\n"_s + shown.join(u'\n'),
                       {localizedString(u"OK"_s)}});
    }
    m_ui.showDocumentsCancelButton();
    const std::shared_ptr<VelloraPreferences> settings = m_document.preferences();
    m_batch.batchSheetTitle =
        u"%1 %2"_s.arg(QString::number(m_batchDocuments.size()), localizedString(u"NEW_BATCH_LABEL"_s));
    m_batch.colorTagBatchDocuments = 7;
    const std::shared_ptr<VelloraGroup> group = currentGroup();
    if ((group && group->isLocked()) || settings->autoLockDocuments())
        m_batch.lockBatchDocuments = true;
    if (settings->autoVoucherNumbering()) {
        m_batch.voucherNumberingBatchDocuments = true;
        m_batch.voucherPrefixBatchDocuments = settings->voucherPrefix();
        m_batch.voucherNumberBatchDocuments = settings->voucherNumber();
        m_batch.voucherSuffixBatchDocuments = settings->voucherSuffix();
    }
    m_ui.openBatchSheet();
    QTimer::singleShot(scaledDelay(180ms), this,
                       [this] { m_ui.focusSheetField(MainViewUi::SheetField::Comment); });
}

void MainView::closeAddBatchDocumentsSheet()
{
    const std::shared_ptr<VelloraPreferences> settings = m_document.preferences();
    qint64 runningNumber = m_batch.voucherNumberBatchDocuments;
    const DateTextFormatter logDates = Document::shortDateFormatter();
    for (const std::shared_ptr<VelloraDocument> &record : std::as_const(m_batchDocuments)) {
        if (settings->autoVoucherNumbering()) {
            record->setSlipNumber(nonNilString(settings->value(u"voucherPrefix").toString()) +
                                  QString::number(runningNumber) +
                                  nonNilString(settings->value(u"voucherSuffix").toString()));
            ++runningNumber;
        }
        record->setDocumentColorTag(m_batch.colorTagBatchDocuments);
        record->setComment(m_batch.commentBatchDocuments);
        if (!m_batch.tagsBatchDocuments.isEmpty())
            record->setTags(record->tags() + m_batch.tagsBatchDocuments);
        record->setIsLocked(m_batch.lockBatchDocuments);
        createLogObjectForDocument(m_document, *record, AuditLogCreated, logDates);
    }
    // The counter moves on by the size of the batch, whether numbering is on or not.
    settings->setVoucherNumber(settings->voucherNumber() + m_batchDocuments.size());
    appendToCurrentGroup(m_batchDocuments);
    m_ui.rearrangeGroups();
    m_ui.clearDocumentSelection();
    Q_EMIT searchResetRequested();
    m_document.updateChangeCount(Document::ChangeDone);
    m_ui.endSheet(1);
}

void MainView::cancelAddBatchDocumentsSheet()
{
    discardBatch();
    m_ui.endSheet(0);
}
