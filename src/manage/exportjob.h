#pragma once

#include "manage/exportfile.h"
#include "model/storeddatacopy.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

// The part of a group or archive export that may take long: the folder, the file copies and the
// summary PDF. Everything it needs is taken beforehand on the main thread, so that it can run on
// a worker thread while the window stays responsive; it touches no window and no archive object
// except the records' own fields, which are read atomically.

// One file of an export: where its bytes come from, the name it gets and, when the archive writes
// file tags, the tags it gets.
struct ExportItem
{
    StoredDataSource source;
    ExportFileName name;
    std::optional<QStringList> tags;
};

struct ExportPlan
{
    QString folder;
    QList<ExportItem> items;
    // Makes the summary PDF (empty bytes: it could not be made); none when the export has no
    // summary. Called on the export's thread after the last file.
    std::function<QByteArray()> summary;
};

struct ExportOutcome
{
    enum class Kind { Done, Cancelled, FolderNotCreated, NoFile, Corrupted, NotWritten };
    Kind kind = Kind::Done;
    // The folder, or the file that failed, and why.
    QString path;
    QString errorString;
    // The files this export wrote and kept, and the tags that some of them are to get.
    QStringList writtenFiles;
    QList<std::pair<QString, QStringList>> fileTags;
};

// Called after each step with the steps done and their total (the files, and the summary when
// there is one); first with 0, last with the total unless the export ends early.
using ExportProgress = std::function<void(qsizetype done, qsizetype total)>;

// Runs the export. It stops at the first file that is missing, altered or cannot be written; what
// was written stays. When `cancelled` becomes true it stops at the next step and removes what it
// wrote, and the folders it created, so that the folder is as it was before; files that were
// there already are never touched.
ExportOutcome runExport(const ExportPlan &plan, const std::atomic<bool> &cancelled,
                        const ExportProgress &progress);
