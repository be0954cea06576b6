// The command that prints an archive's audit log as PDF.
#include "cli/cliarchive.h"
#include "cli/command.h"
#include "cli/commandparser.h"

#include "integrity/logexport.h"
#include "integrity/verification.h"
#include "localize/localizedstring.h"
#include "model/vellorapreferences.h"
#include "platform/system/durablewrite.h"

using namespace Qt::StringLiterals;

namespace {

// The verdict that the archive information would show once its verification has ended.
QString currentVerdict(const Document &document)
{
    // Without preferences, or when they rule out validation, the text under INTEGRITY_STRING_NEW
    // is used and no verification runs.
    if (!document.preferences() || !document.preferences()->validationPosssible())
        return localizedString(u"INTEGRITY_STRING_NEW"_s);
    // Otherwise the stored database is verified with the archive's seal salt and path, and the key
    // of the resulting verdict is localized.
    return localizedString(
        verdictKey(verifyArchive(document.storedDatabase(), document.sealSalt(), document.packagePath())));
}

int runLogPdf(const QStringList &arguments)
{
    CommandParser command(u"Writes the archive's complete audit log as a PDF, after verifying the archive."_s,
                          u"PATH OUT.pdf"_s, u"The archive and the PDF to write."_s);
    const std::optional<QStringList> paths = command.parse(arguments, 2);
    if (!paths || command.helpShown())
        return paths ? exitSuccess : exitUsage;

    const QString &path = paths->at(0);
    const QString &output = paths->at(1);
    QString error;
    // Opened read-only, because the command only reads the archive and its log.
    const std::unique_ptr<CliArchive> archive =
        CliArchive::open(path, CliArchive::Access::ReadOnly, false, &error);
    if (!archive) {
        printError(u"Cannot open %1: %2"_s.arg(path, error));
        return exitUsage;
    }
    Document &document = archive->document();
    // Set before completeLogPDF runs, so the PDF is built from the verdict just computed rather
    // than whatever the document held before.
    document.setIntegrityString(currentVerdict(document));
    // The whole PDF is built in memory and handed to writeFileDurably in one call; the reason for
    // a failure comes back in error.
    if (!writeFileDurably(output, completeLogPDF(document), &error)) {
        printError(u"Cannot write %1: %2"_s.arg(output, error));
        return exitUsage;
    }
    printOut(u"Wrote %1\n"_s.arg(output));
    return exitSuccess;
}

// A single entry, handed out by logPdfCommands, which pairs the help text with runLogPdf.
constexpr Command commands[] = {
    {"log-pdf"_L1, "log-pdf PATH OUT.pdf"_L1,
     "Writes the complete audit log as PDF, each entry marked with its file's state now."_L1, runLogPdf},
};

} // namespace

std::span<const Command> logPdfCommands()
{
    return commands;
}
