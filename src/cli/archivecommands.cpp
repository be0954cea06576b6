// The commands that create and inspect archives.
#include "cli/archivejson.h"
#include "cli/cliarchive.h"
#include "cli/command.h"
#include "cli/commandparser.h"

#include "integrity/integrityverifier.h"
#include "integrity/verification.h"
#include "localize/localizedstring.h"

#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/databasefile.h"
#include "package/packageformat.h"
#include "platform/keyed/keyedunarchiver.h"
#include "values/objectdescription.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Opens read-only, without taking over. On failure it prints why and returns null, and the caller
// picks the exit status.
std::unique_ptr<CliArchive> openForReading(const QString &path)
{
    QString error;
    std::unique_ptr<CliArchive> archive = CliArchive::open(path, CliArchive::Access::ReadOnly, false, &error);
    if (!archive)
        printError(u"Cannot open %1: %2"_s.arg(path, error));
    return archive;
}

// The frame of the commands that only read an archive: one PATH argument, the archive opened for
// reading, then `inspect`. `failure` is the exit status when it cannot be opened.
int inspectArchive(const QStringList &arguments, const QString &description, int failure,
                   int (*inspect)(const QString &path, Document &document))
{
    CommandParser command(description, u"PATH"_s, u"The archive."_s);
    const std::optional<QStringList> paths = command.parse(arguments, 1);
    // A parse failure means bad usage. A shown help text counts as success and runs nothing.
    if (!paths || command.helpShown())
        return paths ? exitSuccess : exitUsage;
    const std::unique_ptr<CliArchive> archive = openForReading(paths->constFirst());
    if (!archive)
        return failure;
    // The document belongs to the archive, which lives only until this returns.
    return inspect(paths->constFirst(), archive->document());
}

int runNew(const QStringList &arguments)
{
    CommandParser command(u"Creates a new, empty archive."_s, u"PATH.vlrdoc"_s, u"Where the archive goes."_s);
    const QCommandLineOption title(u"title"_s, u"The archive's title."_s, u"T"_s);
    command.parser().addOption(title);
    const std::optional<QStringList> paths = command.parse(arguments, 1);
    if (!paths || command.helpShown())
        return paths ? exitSuccess : exitUsage;

    QString path = paths->constFirst();
    // A path that lacks the package extension gets it appended.
    if (!path.endsWith(u'.' + packageformat::extension))
        path += u'.' + packageformat::extension;
    QString error;
    // One save, by the close: a second one could fail after the first had made the archive.
    std::unique_ptr<CliArchive> archive = CliArchive::create(
        path, command.parser().isSet(title) ? command.parser().value(title) : QString(), &error);
    // Either step can fail. `error` holds the message from whichever one did.
    if (!archive || !archive->close(&error)) {
        printError(u"Cannot create %1: %2"_s.arg(path, error));
        // Only a failure to flush the folder after the package was moved into place leaves it.
        if (archive && QFileInfo::exists(path))
            printError(u"The archive was written to %1 but may not last a power loss; check it with "
                       "\"vellora-cli verify\" or remove it."_s.arg(path));
        return exitFailure;
    }
    printOut(u"Created %1\n"_s.arg(path));
    return exitSuccess;
}

int inspectInfo(const QString &path, Document &document)
{
    const std::shared_ptr<VelloraContainer> container = document.container();
    QString text;
    text += u"Archive:      %1\n"_s.arg(path);
    text += u"Title:        %1\n"_s.arg(container->containerTitle());
    text += u"Identifier:   %1\n"_s.arg(container->databaseObjectUniqueID());
    text += u"Groups:       %1\n"_s.arg(document.allGroups().size());
    text += u"Records:      %1\n"_s.arg(document.allDocuments().size());
    text += u"Log entries:  %1\n"_s.arg(container->logEntries().size());
    // Names the host that set the open marker, or "(null)" when none is recorded.
    text += u"Open marker:  %1\n"_s.arg(document.isAlreadyOpen()
                                            ? u"open by \"%1\""_s.arg(document.host().value_or(u"(null)"_s))
                                            : u"closed"_s);
    // Reports the seal check made when the archive was opened.
    text += u"Seal:         %1\n"_s.arg(document.sealMatchedAtOpening() ? u"matches"_s : u"DOES NOT MATCH"_s);
    const DateTextFormatter dates = shortDateTimeFormatter();
    for (const SealMismatch &mismatch : document.sealMismatches())
        text += u"Seal broken:  found %1 on \"%2\"\n"_s.arg(dates.format(mismatch.date), mismatch.host);
    text += u"Settings:\n"_s;
    const std::shared_ptr<VelloraPreferences> settings = document.preferences();
    for (const FieldSpec &field : settings->fields()) {
        // Dictionary settings are left out, and every other field is printed through
        // objectDescription.
        if (field.kind != FieldKind::Dictionary)
            text += u"  %1 = %2\n"_s.arg(field.key.toString(), objectDescription(settings->value(field.key)));
    }
    printOut(text);
    return exitSuccess;
}

int inspectList(const QString &, Document &document)
{
    const DateTextFormatter dates = shortDateFormatter();
    QString text;
    for (const std::shared_ptr<VelloraGroup> &group : document.allGroups()) {
        // Chained arg calls: the title fills %1, the count %2, and the identifier with the
        // optional " locked" fills %3 and %4.
        text += u"%1  (%2 records, %3)%4\n"_s.arg(group->groupTitle())
                    .arg(group->documentCount())
                    .arg(group->databaseObjectUniqueID(), group->isLocked() ? u" locked"_s : QString());
        for (const std::shared_ptr<VelloraDocument> &record : group->documents()) {
            const std::optional<Date> fileDate = record->fileDate();
            // The multi-argument arg fills all six markers in one pass. A missing date prints as
            // "(null)".
            text += u"  %1  %2  [%3]  %4  %5%6\n"_s.arg(record->uniqueID(), record->title(),
                                                        record->slipNumber(), record->extensionUppercase(),
                                                        fileDate ? dates.format(*fileDate) : u"(null)"_s,
                                                        record->isLocked() ? u"  locked"_s : QString());
        }
    }
    printOut(text);
    return exitSuccess;
}

int inspectDump(const QString &path, Document &document)
{
    QString error;
    const vellora::FileWrapper::Pointer database =
        document.documentFileWrapper()->child(packageformat::databaseFileName);
    // Each step runs only if the one before succeeded. The first failure leaves root empty and is
    // reported with whatever error text was collected.
    const std::optional<QByteArray> bytes = database ? database->contents(&error) : std::nullopt;
    const std::optional<vellora::keyed::Value> root =
        bytes ? vellora::keyed::unarchive(*bytes, archiveUnarchiveOptions(), &error) : std::nullopt;
    if (!root) {
        printError(u"Cannot read the database of %1: %2"_s.arg(path, error));
        return exitFailure;
    }
    // If the JSON for root is not an object, toObject yields an empty one and "{}" is printed.
    printOut(QString::fromUtf8(
        QJsonDocument(archiveValueToJson(*root).toObject()).toJson(QJsonDocument::Indented)));
    return exitSuccess;
}

int inspectVerify(const QString &path, Document &document)
{
    const VerificationReport report =
        verifyArchive(document.storedDatabase(), document.sealSalt(), document.packagePath());
    printOut(localizedString(verdictKey(report)) + u"\n"_s);
    if (!report.intact)
        printOut(report.failureText + u"\n"_s);
    for (const QString &note : report.notes)
        printOut(note + u"\n"_s);
    // Only an intact report without notes skips the integrity log.
    if (report.intact && report.notes.isEmpty())
        return exitSuccess;
    // The verdict points to the integrity log: it is written where the application writes it.
    QString text = report.failureText;
    for (const QString &note : report.notes)
        text += note + u"\n"_s;
    QString error;
    // A log that cannot be written is reported but does not change the exit status.
    if (IntegrityVerifier::writeIntegrityLog(text, &error))
        printOut(u"Integrity log: %1\n"_s.arg(IntegrityVerifier::integrityLogPath()));
    else
        printError(u"Cannot write the integrity log %1 (%2); its lines are printed above."_s.arg(
            IntegrityVerifier::integrityLogPath(), error));
    // Three outcomes: intact (even with notes) is success, damage or outside changes is failure,
    // and anything else means a stored file could not be read.
    if (report.intact)
        return exitSuccess;
    if (report.damaged || report.changedOutside)
        return exitFailure;
    printError(u"%1 could not be verified completely: a stored file could not be read."_s.arg(path));
    return exitVerifyError;
}

int runInfo(const QStringList &arguments)
{
    return inspectArchive(arguments, u"Shows an archive's title, counts, settings, open marker and seal."_s,
                          exitFailure, inspectInfo);
}

int runList(const QStringList &arguments)
{
    return inspectArchive(arguments, u"Lists an archive's groups and records."_s, exitFailure, inspectList);
}

int runDump(const QStringList &arguments)
{
    return inspectArchive(arguments, u"Prints an archive's database file as JSON."_s, exitFailure,
                          inspectDump);
}

int runVerify(const QStringList &arguments)
{
    // Passing exitVerifyError as the open failure makes an archive that cannot be opened an error,
    // not a corruption. The other commands use exitFailure.
    return inspectArchive(arguments,
                          u"Checks the archive's seal and every stored file against its fingerprint."_s,
                          exitVerifyError, inspectVerify);
}

// Each entry gives the command word, its usage line, a summary and the handler that receives the
// arguments.
constexpr Command commands[] = {
    {"new"_L1, "new PATH.vlrdoc [--title T]"_L1, "Creates a new, empty archive."_L1, runNew},
    {"info"_L1, "info PATH"_L1,
     "Shows title, counts, settings, the open marker and whether the seal matches."_L1, runInfo},
    {"ls"_L1, "ls PATH"_L1, "Lists the groups and their records."_L1, runList},
    {"dump"_L1, "dump PATH"_L1, "Prints the database file as JSON."_L1, runDump},
    {"verify"_L1, "verify PATH"_L1,
     "Verifies the seal and every stored file; exit status 0 intact, 1 corrupt, 2 error."_L1, runVerify},
};

} // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const Command> archiveCommands()
{
    return commands;
}
