// vellora-cli: the archive's operations from the command line.
#include "cli/command.h"
#include "platform/system/localpath.h"

#include <QGuiApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Both the usage text and the dispatch in main walk this table in this order. So it sets the order
// in which commands are listed, and when a name appears twice, the first list that holds it is the
// one that runs.
const std::span<const Command> commandLists[] = {archiveCommands(),    importCommands(), groupCommands(),
                                                 recordCommands(),     searchCommands(), logPdfCommands(),
                                                 recognitionCommands()};

void printUsage(FILE *stream)
{
    QString text = u"Usage: vellora-cli COMMAND [ARGUMENTS]\n\n"
                   "Vellora keeps business documents unchanged in a verifiable archive.\n\nCommands:\n"_s;
    // Each command adds two lines to the usage text: its synopsis indented by two spaces, then its
    // summary indented by six.
    for (const std::span<const Command> commands : commandLists) {
        for (const Command &command : commands)
            text += u"  %1\n      %2\n"_s.arg(command.synopsis, command.summary);
    }
    text += u"\nRun \"vellora-cli COMMAND --help\" for the options of a command.\n"_s;
    // The text is written as UTF-8 bytes. The stream is standard output when help was asked for
    // and standard error after an unknown command.
    std::fputs(qUtf8Printable(text), stream);
}

} // namespace

int main(int argc, char *argv[])
{
    // Printing needs fonts and so a GUI application; a terminal has no display to show it on.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is built only after the platform variable is set, because Qt chooses the
    // platform plugin while constructing it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Halvyn"_s);
    QCoreApplication::setApplicationName(u"Vellora"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLORA_VERSION));

    // As the file system has them: a file name that is not valid UTF-8 still names its file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(decodeLocalPath(argv[i]));
    // With no command, or a help word in the command's place, the usage goes to standard output
    // and the program succeeds. A help flag given after a command is left for that command's own
    // parser.
    if (arguments.size() < 2 || arguments.at(1) == u"--help" || arguments.at(1) == u"-h" ||
        arguments.at(1) == u"help") {
        printUsage(stdout);
        return exitSuccess;
    }
    if (arguments.at(1) == u"--version") {
        printOut(u"vellora-cli %1\n"_s.arg(QCoreApplication::applicationVersion()));
        return exitSuccess;
    }
    for (const std::span<const Command> commands : commandLists) {
        for (const Command &command : commands) {
            if (arguments.at(1) == command.name) {
                // Appends the command name to the program name (so the first entry becomes
                // "vellora-cli ocr") and removes it from the list. The command therefore receives
                // its own arguments from index 1 onwards.
                arguments[0] += u' ' + arguments.takeAt(1);
                return command.run(arguments);
            }
        }
    }
    // A name matching no command is a usage error, and the full usage follows the message on
    // standard error.
    printError(u"Unknown command \"%1\"."_s.arg(arguments.at(1)));
    printUsage(stderr);
    return exitUsage;
}
