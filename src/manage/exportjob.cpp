/*
 * Runs an export plan: it creates the target folder, copies each item's stored file into it under
 * a name that is numbered if taken, and can then write a summary PDF, reporting progress after
 * each file. A cancellation flag, read between the steps, removes every file written so far and
 * the folders this run created. A failure instead stops at once and keeps what was written,
 * reporting its kind, path and reason. The outcome lists the written files and the tags to set on
 * them.
 */
#include "manage/exportjob.h"

#include "localize/localizedstring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

// Creates the folder with any missing parents unless it is there, noting the folders it created
// (the deepest last); answers why it cannot be.
QString makeFolder(const QString &folder, QStringList *created)
{
    QStringList missing;
    // The walk goes up until a path exists or is a symlink, so a dangling link is not listed for
    // removal; for "/x/a/b" with only "/x" present, missing becomes "/x/a", "/x/a/b".
    for (QFileInfo step(folder); !step.exists() && !step.isSymLink(); step = QFileInfo(step.absolutePath())) {
        // At the root, the path equals its parent.
        if (step.absoluteFilePath() == step.absolutePath())
            break;
        missing.prepend(step.absoluteFilePath());
    }
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Only paths that are now folders are recorded, so a partly failed creation lists just what it
    // made.
    for (const QString &made : std::as_const(missing)) {
        if (QFileInfo(made).isDir())
            created->append(made);
    }
    // If the path is a plain file, is_directory answers without error and clears the code, so the
    // not_a_directory message below is used.
    if (std::filesystem::is_directory(path, error))
        return {};
    return QString::fromStdString(error ? error.message()
                                        : std::make_error_code(std::errc::not_a_directory).message());
}

// Takes back what a cancelled export wrote: its own files, then its own folders while empty.
void removeWritten(const QStringList &written, const QStringList &createdFolders)
{
    for (const QString &file : written)
        QFile::remove(file);
    // Folders go deepest first, since rmdir removes only an empty one.
    for (auto folder = createdFolders.crbegin(); folder != createdFolders.crend(); ++folder)
        QDir().rmdir(*folder);
}

} // namespace

ExportOutcome runExport(const ExportPlan &plan, const std::atomic<bool> &cancelled,
                        const ExportProgress &progress)
{
    using Kind = ExportOutcome::Kind;
    ExportOutcome outcome;
    QStringList createdFolders;
    const auto cancel = [&] {
        removeWritten(outcome.writtenFiles, createdFolders);
        outcome.writtenFiles.clear();
        outcome.fileTags.clear();
        outcome.kind = Kind::Cancelled;
        return outcome;
    };
    const auto fail = [&](Kind kind, const QString &path, const QString &errorString) {
        outcome.kind = kind;
        outcome.path = path;
        outcome.errorString = errorString;
        return outcome;
    };

    // Three items and a summary make a total of 4 steps.
    const qsizetype total = plan.items.size() + (plan.summary ? 1 : 0);
    qsizetype done = 0;
    // A flag set before the start leaves nothing created.
    if (cancelled)
        return cancel();
    const QString problem = makeFolder(plan.folder, &createdFolders);
    if (!problem.isEmpty())
        return fail(Kind::FolderNotCreated, plan.folder, problem);
    // Absolute, so the written paths in the outcome are full paths.
    const QString folderPath = QFileInfo(plan.folder).absoluteFilePath();
    progress(done, total);

    for (const ExportItem &item : plan.items) {
        if (cancelled)
            return cancel();
        // A missing package path or stored file stops the export with NoFile.
        if (item.source.packagePath.isEmpty() ||
            !QFileInfo::exists(item.source.packagePath + u'/' + item.source.path))
            return fail(Kind::NoFile, item.source.path, {});
        // Records with the same name each get their own file: nothing in the folder is replaced.
        const ExportFileResult result = writeExportFile(
            folderPath, item.name, [&item](QIODevice &file) { return copyStoredData(item.source, file); },
            ExistingFile::KeepAndNumber);
        if (result.outcome == ExportFileResult::Outcome::Corrupted)
            return fail(Kind::Corrupted, item.source.packagePath + u'/' + item.source.path, {});
        if (result.outcome == ExportFileResult::Outcome::Failed)
            return fail(Kind::NotWritten, result.path, result.errorString);
        outcome.writtenFiles.append(result.path);
        if (item.tags)
            outcome.fileTags.append({result.path, *item.tags});
        progress(++done, total);
    }
    if (!plan.summary)
        return cancelled ? cancel() : outcome;

    if (cancelled)
        return cancel();
    // Making the summary may take a while, so the flag is checked on both sides of it.
    const QByteArray pdf = plan.summary();
    if (cancelled)
        return cancel();
    const ExportFileName summaryFile{u" %1"_s.arg(localizedString(u"EXPORT_SUMMARY_PDF"_s)), u"pdf"_s};
    const ExportFileResult summary =
        pdf.isEmpty()
            ? ExportFileResult{ExportFileResult::Outcome::Failed, folderPath + u'/' + summaryFile.numbered(1),
                               localizedString(u"EXPORT_SUMMARY_NOT_MADE"_s)}
            : writeExportFile(folderPath, summaryFile, pdf, ExistingFile::KeepAndNumber);
    if (summary.outcome != ExportFileResult::Outcome::Written)
        return fail(Kind::NotWritten, summary.path, summary.errorString);
    // The summary is marked red whatever the tag setting says.
    outcome.writtenFiles.append(summary.path);
    outcome.fileTags.append({summary.path, {u"red"_s}});
    progress(++done, total);
    return cancelled ? cancel() : outcome;
}
