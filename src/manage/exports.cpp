// Exports of a group or of the whole archive: a folder of file copies and a summary PDF.
#include "localize/localizedstring.h"
#include "manage/exportrunner.h"
#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/system/delayedfiletags.h"
#include "values/standardcollator.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A stable sort, so records with equal slip numbers keep the order their list gave them; less must
// be a strict weak ordering.
void sortBySlipNumber(VelloraDocumentList &records,
                      const std::function<bool(const QString &, const QString &)> &less)
{
    std::stable_sort(
        records.begin(), records.end(),
        [&less](const std::shared_ptr<VelloraDocument> &a, const std::shared_ptr<VelloraDocument> &b) {
            return less(a->slipNumber(), b->slipNumber());
        });
}

} // namespace

// Beeps when no group is selected or an export is already running, and does nothing more when the
// user dismisses the save dialog.
void MainView::exportGroup()
{
    const std::shared_ptr<VelloraGroup> group = currentGroup();
    if (!group || isExporting()) {
        m_ui.beep();
        return;
    }
    const std::optional<QString> folder =
        m_ui.chooseSaveLocation(localizedString(u"EXPORT_GROUP_TITLE"_s), group->groupTitle());
    if (!folder)
        return;
    // The user's own comparison: numbers inside the text by value, so 9 comes before 10.
    const QCollator collator = standardCollator();
    // A copy of the group's list, so sorting leaves the group's own order untouched.
    VelloraDocumentList records = group->documents();
    sortBySlipNumber(records,
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    exportRecords(*folder, group->groupTitle(), group->groupDescription(), records);
}

// Needs no selection: it takes every record of the archive and titles the dialog, the folder and
// the summary with the container's title.
void MainView::exportDocument()
{
    if (isExporting()) {
        m_ui.beep();
        return;
    }
    const std::shared_ptr<VelloraContainer> container = m_document.container();
    const std::optional<QString> folder =
        m_ui.chooseSaveLocation(localizedString(u"EXPORT_DOCUMENT_MENU"_s), container->containerTitle());
    if (!folder)
        return;
    // Plain comparison, character by character, so 10 comes before 9.
    VelloraDocumentList records = m_document.allDocuments();
    sortBySlipNumber(records, [](const QString &a, const QString &b) { return a < b; });
    exportRecords(*folder, container->containerTitle(), container->containerDescription(), records);
}

// Builds the whole plan here on the main thread from the preferences as they are now. Changing a
// preference afterwards does not affect an export that is already running.
void MainView::exportRecords(const QString &folder, const QString &title, const QString &description,
                             const VelloraDocumentList &records)
{
    const std::shared_ptr<VelloraPreferences> settings = m_document.preferences();
    ExportPlan plan;
    plan.folder = folder;
    plan.items.reserve(records.size());
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        // Tags are taken only when file tags are to be written; otherwise the item carries
        // nullopt.
        plan.items.append({storedDataSource(*record), exportedCopyName(*record),
                           settings->writeFinderTags() ? std::optional(record->tags()) : std::nullopt});
    }
    if (settings->includeSummary()) {
        // The records stay alive with the plan and read their fields atomically.
        plan.summary = [builder = m_summaryBuilder, title, description, records,
                        includeComment = settings->includeComment(), includeTags = settings->includeTags()] {
            // Every captured value is a copy: the builder, the title, the description, the record
            // list and both flags. The summary therefore reads neither the view nor the
            // preferences on the export's thread.
            return builder(title, description, records, includeComment, includeTags);
        };
    }
    // The window shows the export at once, before the first file is done.
    m_ui.showExportProgress(0, plan.items.size() + (plan.summary ? 1 : 0));
    // Parented to this view, so it is deleted with the window; its destructor then cancels the
    // export and waits for it.
    m_exportRunner = new ExportRunner(std::move(plan), this);
    connect(m_exportRunner, &ExportRunner::progressChanged, this,
            [this](qsizetype done, qsizetype total) { m_ui.showExportProgress(done, total); });
    connect(m_exportRunner, &ExportRunner::finished, this, &MainView::finishExport);
    m_exportRunner->start();
    // Emitted once the runner is set and started; finishExport emits it again after clearing it.
    Q_EMIT longWorkChanged();
}

void MainView::cancelExport()
{
    if (m_exportRunner)
        m_exportRunner->cancel();
}

void MainView::finishExport(const ExportOutcome &outcome)
{
    // Deleted later, not at once: this slot runs inside the runner's own finished signal, so the
    // object must outlive that emission.
    m_exportRunner->deleteLater();
    m_exportRunner = nullptr;
    m_ui.endExportProgress();
    Q_EMIT longWorkChanged();
    // Tags are scheduled for every pair the outcome carries, whatever its kind.
    for (const auto &[path, tags] : outcome.fileTags)
        writeFileTagsLater(path, tags);
    // Done and Cancelled show no alert; each failure kind shows its own, with the path and reason
    // where the outcome has them.
    switch (outcome.kind) {
    case ExportOutcome::Kind::Done:
    case ExportOutcome::Kind::Cancelled:
        break;
    case ExportOutcome::Kind::FolderNotCreated:
        showWriteError(localizedString(u"EXPORT_FOLDER_NOT_CREATED_ALERT"_s), outcome.path,
                       outcome.errorString);
        break;
    case ExportOutcome::Kind::NoFile:
        showNoFileError();
        break;
    case ExportOutcome::Kind::Corrupted:
        showFileCorruptedError();
        break;
    case ExportOutcome::Kind::NotWritten:
        showWriteError(localizedString(u"EXPORT_NOT_WRITTEN_ALERT"_s), outcome.path, outcome.errorString);
        break;
    }
}
