// Exports of a group or of the whole archive: a folder of file copies and a summary PDF.
#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "manage/storeddata.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "platform/system/delayedfiletags.h"
#include "values/standardcollator.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

void sortBySlipNumber(VelloraDocumentList &records,
                      const std::function<bool(const QString &, const QString &)> &less)
{
    std::stable_sort(
        records.begin(), records.end(),
        [&less](const std::shared_ptr<VelloraDocument> &a, const std::shared_ptr<VelloraDocument> &b) {
            return less(a->slipNumber(), b->slipNumber());
        });
}

// Creates the folder with any missing parents unless it is there; answers why it cannot be.
QString makeFolder(const QString &folder)
{
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (std::filesystem::is_directory(path, error))
        return {};
    return QString::fromStdString(error ? error.message()
                                        : std::make_error_code(std::errc::not_a_directory).message());
}

} // namespace

void MainView::exportGroup()
{
    const std::shared_ptr<VelloraGroup> group = currentGroup();
    if (!group) {
        m_ui.beep();
        return;
    }
    const std::optional<QString> folder =
        m_ui.chooseSaveLocation(localizedString(u"EXPORT_GROUP_TITLE"_s), group->groupTitle());
    if (!folder)
        return;
    // The user's own comparison: numbers inside the text by value, so 9 comes before 10.
    const QCollator collator = standardCollator();
    VelloraDocumentList records = group->documents();
    sortBySlipNumber(records,
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    exportRecords(*folder, group->groupTitle(), group->groupDescription(), records);
}

void MainView::exportDocument()
{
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

void MainView::exportRecords(const QString &folder, const QString &title, const QString &description,
                             const VelloraDocumentList &records)
{
    const QString problem = makeFolder(folder);
    if (!problem.isEmpty()) {
        showWriteError(localizedString(u"EXPORT_FOLDER_NOT_CREATED_ALERT"_s), folder, problem);
        return;
    }
    const QString folderPath = QFileInfo(folder).absoluteFilePath();
    const std::shared_ptr<VelloraPreferences> settings = m_document.preferences();

    for (const std::shared_ptr<VelloraDocument> &record : records) {
        if (!QFileInfo::exists(record->fileURL())) {
            showNoFileError();
            return;
        }
        // Records with the same name each get their own file: nothing in the folder is replaced.
        const ExportFileResult result =
            writeStoredData(*record, folderPath, exportedCopyName(*record), ExistingFile::KeepAndNumber);
        if (result.outcome == ExportFileResult::Outcome::Corrupted) {
            showFileCorruptedError();
            return;
        }
        if (result.outcome == ExportFileResult::Outcome::Failed) {
            showWriteError(localizedString(u"EXPORT_NOT_WRITTEN_ALERT"_s), result.path, result.errorString);
            return;
        }
        if (settings->writeFinderTags())
            writeFileTagsLater(result.path, record->tags());
    }

    if (!settings->includeSummary())
        return;
    const QString summaryName = u" %1"_s.arg(localizedString(u"EXPORT_SUMMARY_PDF"_s));
    const QByteArray pdf =
        m_summaryBuilder(title, description, records, settings->includeComment(), settings->includeTags());
    const ExportFileName summaryFile{summaryName, u"pdf"_s};
    const ExportFileResult summary =
        pdf.isEmpty()
            ? ExportFileResult{ExportFileResult::Outcome::Failed, folderPath + u'/' + summaryFile.numbered(1),
                               localizedString(u"EXPORT_SUMMARY_NOT_MADE"_s)}
            : writeExportFile(folderPath, summaryFile, pdf, ExistingFile::KeepAndNumber);
    if (summary.outcome != ExportFileResult::Outcome::Written) {
        showWriteError(localizedString(u"EXPORT_NOT_WRITTEN_ALERT"_s), summary.path, summary.errorString);
        return;
    }
    // The summary is marked red whatever the tag setting says.
    writeFileTagsLater(summary.path, {u"red"_s});
}
