// The command that brings files, and folders as new groups, into an archive.
#include "cli/cliarchive.h"
#include "cli/climainviewui.h"
#include "cli/command.h"
#include "cli/commandparser.h"
#include "cli/itemresolver.h"
#include "cli/recognitionrun.h"
#include "cli/recordoptions.h"

#include "manage/mainview.h"
#include "manage/textrecognitionqueue.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "platform/system/localpath.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Adds the group choice and the recognition switches to the shared record options; of those,
// title, slip, tags, comment, colour and lock are used here.
struct ImportOptions : RecordOptions
{
    QCommandLineOption group{u"group"_s, u"The group to import into (identifier or title)."_s, u"NAME"_s};
    QCommandLineOption ocr{u"ocr"_s, u"Recognise the text of scans and photos even where the archive "
                                     u"switches recognition off."_s};
    QCommandLineOption noOcr{u"no-ocr"_s, u"Leave the text of scans and photos unread for now."_s};
};

// Fills the add-document sheet from the options, as a user would, and closes it.
void completeSingleSheet(MainView &mainView, VelloraDocument &record, const QCommandLineParser &parser,
                         const ImportOptions &options)
{
    // A single file gives one record, and the record options are applied to the sheet's record
    // before the sheet is closed.
    applyRecordOptions(record, parser, options, TagsOption::Add);
    mainView.closeAddDocumentSheet();
}

// Fills the batch sheet from the options and closes it.
void completeBatchSheet(MainView &mainView, const QCommandLineParser &parser, const ImportOptions &options)
{
    // A batch has one set of fields for all its files; only options that were given are copied, so
    // the others keep the values the sheet started with.
    BatchFields &fields = mainView.batchFields();
    if (parser.isSet(options.tags))
        fields.tagsBatchDocuments = tagList(parser.value(options.tags));
    if (parser.isSet(options.comment))
        fields.commentBatchDocuments = parser.value(options.comment);
    if (parser.isSet(options.color))
        fields.colorTagBatchDocuments = parser.value(options.color).toLongLong();
    if (parser.isSet(options.lock) || parser.isSet(options.noLock))
        fields.lockBatchDocuments = parser.isSet(options.lock);
    // On a batch the slip is the first running voucher number; runImport has already checked that
    // it is a whole number.
    if (parser.isSet(options.slip))
        fields.voucherNumberBatchDocuments = parser.value(options.slip).toLongLong();
    mainView.closeAddBatchDocumentsSheet();
}

int runImport(const QStringList &arguments)
{
    CommandParser command(u"Archives files: one file like a single drop, several as a batch."_s,
                          u"PATH FILE..."_s, u"The archive and the files to archive."_s);
    const ImportOptions options;
    command.parser().addOption(options.group);
    command.parser().addOption(options.ocr);
    command.parser().addOption(options.noOcr);
    options.addTo(command.parser());
    // At least the archive and one file, with no upper bound.
    const std::optional<QStringList> positional = command.parse(arguments, 2, -1);
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;
    if (command.parser().isSet(options.ocr) && command.parser().isSet(options.noOcr)) {
        printError(u"--ocr and --no-ocr exclude each other."_s);
        return exitUsage;
    }

    const QString path = positional->constFirst();
    const QStringList files = positional->mid(1);
    // A folder counts only when it is the sole file: "import PATH docs" makes a folder group,
    // while "import PATH docs a.pdf" is refused in the loop below.
    const bool folderGroup = files.size() == 1 && localPathState(files.constFirst()).isDirectory;
    for (const QString &file : files) {
        if (!folderGroup && localPathState(file).isDirectory) {
            printError(
                u"%1 is a folder; a folder becomes a group of its own and is imported alone."_s.arg(file));
            return exitUsage;
        }
    }
    if (folderGroup && command.parser().isSet(options.group)) {
        printError(u"A folder becomes a new group; --group does not go with it."_s);
        return exitUsage;
    }
    // A batch is a folder, or two or more files; a single file opens the single-record sheet
    // instead.
    const bool batch = folderGroup || files.size() > 1;
    if (batch && command.parser().isSet(options.title)) {
        printError(u"--title names a single record; a batch keeps each file's name as its title."_s);
        return exitUsage;
    }
    bool slipIsNumber = false;
    if (batch && command.parser().isSet(options.slip)) {
        (void)command.parser().value(options.slip).toLongLong(&slipIsNumber);
        if (!slipIsNumber) {
            printError(
                u"--slip on a batch is the first running voucher number and must be a whole number."_s);
            return exitUsage;
        }
    }
    // Every check that needs no archive comes before opening, so a usage error never opens the
    // archive.
    QString error;
    std::unique_ptr<CliArchive> archive =
        CliArchive::open(path, CliArchive::Access::ReadWrite, false, &error);
    if (!archive) {
        printError(u"Cannot open %1: %2"_s.arg(path, error));
        return exitFailure;
    }
    Document &document = archive->document();
    // This check reads the archive's preferences, so it can only run after opening.
    if (batch && command.parser().isSet(options.slip) && !document.preferences()->autoVoucherNumbering()) {
        printError(u"--slip on a batch sets the first running voucher number, which only automatic "
                   u"numbering gives; it is off in this archive."_s);
        return exitUsage;
    }
    std::shared_ptr<VelloraGroup> group;
    // A folder becomes a new group, so no group is resolved and group stays null.
    if (!folderGroup) {
        // Without --group a null string is passed, which resolveGroup takes to mean the archive's
        // only group.
        group = resolveGroup(document,
                             command.parser().isSet(options.group) ? command.parser().value(options.group)
                                                                   : QString(),
                             &error);
        if (!group) {
            printError(error);
            return exitFailure;
        }
    }

    CliMainViewUi ui(group);
    MainView mainView(document, ui);
    TextRecognitionQueue &recognition = mainView.textRecognition();
    // The two switches cannot both be set, as checked above; with neither, the archive's own
    // setting decides.
    recognition.setAutomatic(command.parser().isSet(options.noOcr) ? TextRecognitionQueue::Automatic::Never
                             : command.parser().isSet(options.ocr)
                                 ? TextRecognitionQueue::Automatic::Always
                                 : TextRecognitionQueue::Automatic::AsArchiveSays);
    QElapsedTimer timer;
    timer.start();
    if (folderGroup)
        mainView.createFolderGroupFromFolderPath(files.constFirst());
    else
        mainView.receivedDroppedFiles(files);
    // The case that followed is told by sheetRecord and then batchSheetOpened, checked in that
    // order; with neither, the UI's problems explain.
    ui.waitForSheet();
    // What was archived is said only once the archive holding it is saved.
    int status = exitSuccess;
    QString report;
    if (ui.sheetRecord()) {
        completeSingleSheet(mainView, *ui.sheetRecord(), command.parser(), options);
        report =
            u"Archived %1 as %2\n"_s.arg(displayedPath(files.constFirst()), ui.sheetRecord()->uniqueID());
    } else if (ui.batchSheetOpened()) {
        completeBatchSheet(mainView, command.parser(), options);
        // Skipped and unreadable files are each named on standard error, but they do not stop the
        // rest of the batch.
        for (const QString &problem : mainView.skippedBatchFiles() + mainView.unreadableBatchFiles())
            printError(u"Not archived: %1"_s.arg(displayedPath(problem)));
        const qsizetype archived = mainView.batchArrayCount();
        const QString count = archived == 1 ? u"1 file"_s : u"%1 files"_s.arg(archived);
        if (folderGroup) {
            report = u"Archived %1 into the new group %2 (%3)\n"_s.arg(
                count, ui.currentGroup()->groupTitle(), ui.currentGroup()->databaseObjectUniqueID());
        } else {
            report = u"Archived %1 of %2 files\n"_s.arg(archived).arg(files.size());
        }
        // A plain batch fails when files were lost, for example 3 of 5 archived; a folder fails
        // only on unreadable files, since files then holds just the folder.
        if ((!folderGroup && archived != files.size()) || !mainView.unreadableBatchFiles().isEmpty())
            status = exitFailure;
    } else {
        printError(u"Nothing was archived: %1"_s.arg(ui.problems().join(u"; "_s)));
        status = exitFailure;
    }
    // The text of what was archived is read before the archive is closed and saved with it.
    const RecognitionTally recognised = waitForRecognition(recognition);
    // A recognition error is printed but leaves the exit status unchanged; a tally is reported
    // only when at least one file was tried.
    if (!recognition.lastError().isEmpty())
        printError(recognition.lastError());
    else if (recognised.withText + recognised.withoutText + recognised.unreadable > 0)
        report += u"Recognised text in %1 of %2 files\n"_s.arg(recognised.withText)
                      .arg(recognised.withText + recognised.withoutText + recognised.unreadable);
    // Timing goes to standard error only for runs over a second, so standard output keeps just the
    // report; for a folder the count comes from the batch, because files holds only the folder.
    if (timer.elapsed() > 1000)
        std::fprintf(stderr, "%lld files in %.1f s\n",
                     qlonglong(folderGroup ? mainView.batchArrayCount() : files.size()),
                     double(timer.elapsed()) / 1000.0);
    if (!archive->close(&error)) {
        printError(u"Cannot save %1: %2; nothing was archived."_s.arg(path, error));
        return exitFailure;
    }
    // The report is printed only after the save succeeded, matching the comment above.
    printOut(report);
    return status;
}

constexpr Command commands[] = {
    {"import"_L1,
     "import PATH FILE...|FOLDER [--group NAME] [--title T] [--slip S] [--tags a,b] [--comment C] [--color "
     "N] "
     "[--lock|--no-lock] [--ocr|--no-ocr]"_L1,
     "Archives files into a group; several files are one batch. A single FOLDER becomes a new group named "
     "after it, holding the files of its own level. The text of scans and photos is recognised unless "
     "the archive or --no-ocr says otherwise."_L1,
     runImport},
};

} // namespace

std::span<const Command> importCommands()
{
    return commands;
}
