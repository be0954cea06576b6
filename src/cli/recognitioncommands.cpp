// The command that recognises the text of an archive's scans, photos and image-only PDFs.
#include "cli/cliarchive.h"
#include "cli/command.h"
#include "cli/commandparser.h"
#include "cli/itemresolver.h"
#include "cli/recognitionrun.h"

#include "manage/textrecognitionqueue.h"
#include "model/velloradocument.h"
#include "platform/recognition/recognitionlanguages.h"

using namespace Qt::StringLiterals;

namespace {

// Parses and checks the options, opens the archive for writing and resolves the named records (or
// takes all of them). It then queues them, blocks until recognition finishes, saves, and prints a
// summary.
int runRecognition(const QStringList &arguments)
{
    CommandParser command(u"Recognises the text of scans, photos and PDFs without text, for search. The "
                          u"archived files stay as they are."_s,
                          u"PATH [RECORD...]"_s,
                          u"The archive and the records to read (identifier or title)."_s);
    const QCommandLineOption all{u"all"_s,
                                 u"Also read again the records whose text was recognised before."_s};
    const QCommandLineOption lang{u"lang"_s, u"The languages, such as deu+eng (default: the archive's)."_s,
                                  u"LANGS"_s};
    command.parser().addOption(all);
    command.parser().addOption(lang);
    const std::optional<QStringList> positional = command.parse(arguments, 1, -1);
    // An empty result is a usage error. A result with help shown means the help was printed, which
    // counts as success.
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;
    // --lang is checked before the archive is opened, so a value that yields no language codes
    // fails with a usage status and leaves the archive untouched.
    if (command.parser().isSet(lang) &&
        vellora::recognition::languageCodes(command.parser().value(lang)).isEmpty()) {
        printError(u"--lang takes language codes joined by +, such as deu+eng."_s);
        return exitUsage;
    }

    const QString path = positional->constFirst();
    QString error;
    std::unique_ptr<CliArchive> archive =
        CliArchive::open(path, CliArchive::Access::ReadWrite, false, &error);
    if (!archive) {
        printError(u"Cannot open %1: %2"_s.arg(path, error));
        return exitFailure;
    }
    Document &document = archive->document();
    VelloraDocumentList records;
    // A single name that does not resolve stops the command with a failure before anything is
    // queued.
    for (const QString &name : positional->mid(1)) {
        std::shared_ptr<VelloraDocument> record = resolveRecord(document, name, &error);
        if (!record) {
            printError(error);
            return exitFailure;
        }
        records.append(std::move(record));
    }
    // With only the path given, every record of the archive is passed to the queue; the scope
    // chosen below then decides which of them are queued.
    if (positional->size() == 1)
        records = document.allDocuments();

    TextRecognitionQueue queue(document);
    if (command.parser().isSet(lang))
        queue.setLanguages(command.parser().value(lang));
    // queued is the count the queue reports for these records under the chosen scope. It is
    // printed as the first number of the summary, against records.size() as the second.
    const qsizetype queued =
        queue.queueRecords(records, command.parser().isSet(all) ? TextRecognitionQueue::Scope::All
                                                                : TextRecognitionQueue::Scope::Pending);
    // An error the queue set while queueing ends the run before any waiting.
    if (!queue.lastError().isEmpty()) {
        printError(queue.lastError());
        return exitFailure;
    }
    const RecognitionTally tally = waitForRecognition(queue);
    // The recognised text is kept only if this close succeeds, which is why the failure message
    // says no text was kept.
    if (!archive->close(&error)) {
        printError(u"Cannot save %1: %2; no text was kept."_s.arg(path, error));
        return exitFailure;
    }
    printOut(u"Read %1 of %2 records: %3 with text, %4 without, %5 unreadable\n"_s.arg(queued)
                 .arg(records.size())
                 .arg(tally.withText)
                 .arg(tally.withoutText)
                 .arg(tally.unreadable));
    return exitSuccess;
}

// The entry main matches by name; its synopsis and summary go into the usage text, and the
// function runs the command.
constexpr Command commands[] = {
    {"ocr"_L1, "ocr PATH [RECORD...] [--all] [--lang deu+eng]"_L1,
     "Recognises the text of scans, photos and PDFs without text, of the records named or of all records "
     "without text, so that search finds them."_L1,
     runRecognition},
};

} // namespace

std::span<const Command> recognitionCommands()
{
    return commands;
}
