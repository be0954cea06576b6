#pragma once

#include <QLatin1StringView>
#include <QStringList>

#include <span>

// One command of vellora-cli: `run` gets the command's own arguments (the first is the program
// and command name, for its option parser) and answers the exit status.
struct Command
{
    QLatin1StringView name;
    QLatin1StringView synopsis;
    QLatin1StringView summary;
    int (*run)(const QStringList &arguments);
};

// Exit statuses shared by the commands.
inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;
// verify: the archive could not be checked at all.
inline constexpr int exitVerifyError = 2;

// The commands that create and inspect archives, those that bring files and groups in, and
// those that change groups and move records.
std::span<const Command> archiveCommands();
std::span<const Command> importCommands();
std::span<const Command> groupCommands();
// Those that edit, delete and copy out records and export them.
std::span<const Command> recordCommands();
// Those that search, sort and list tags.
std::span<const Command> searchCommands();
// The one that prints the audit log.
std::span<const Command> logPdfCommands();
// The one that recognises the text of scans and photos.
std::span<const Command> recognitionCommands();

// Prints a message on standard error, in plain words.
void printError(const QString &message);
// Prints text on standard output as it is.
void printOut(const QString &text);
