// The commands that find, order and list what an archive holds.
#include "cli/cliarchive.h"
#include "cli/command.h"
#include "cli/commandparser.h"

#include "manage/searchpopover.h"
#include "manage/sortdescriptor.h"
#include "manage/tagcompletion.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Prints the reason when opening fails and returns null, which the callers turn into a failure
// status.
std::unique_ptr<CliArchive> openArchive(const QString &path, CliArchive::Access access)
{
    QString error;
    std::unique_ptr<CliArchive> archive = CliArchive::open(path, access, false, &error);
    if (!archive)
        printError(u"Cannot open %1: %2"_s.arg(path, error));
    return archive;
}

// A day given as YYYY-MM-DD, as a moment of that day in local time.
std::optional<Date> dayFromText(const QString &text)
{
    static const QRegularExpression pattern(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    const QDate day = QDate::fromString(text, Qt::ISODate);
    // Both conditions must hold: the exact YYYY-MM-DD shape and a real calendar day. For example,
    // 2024-02-30 is rejected.
    if (!pattern.match(text).hasMatch() || !day.isValid())
        return std::nullopt;
    // Noon lies inside the day also where the clocks change at midnight.
    return Date::fromDateTime(QDateTime(day, QTime(12, 0)));
}

// One line per record: identifier, group and title, separated by tabs.
QString recordLines(const VelloraDocumentList &records)
{
    QString text;
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        // A record whose parent is not a group gets an empty middle column.
        const auto *group = dynamic_cast<const VelloraGroup *>(record->parent());
        text += u"%1\t%2\t%3\n"_s.arg(record->uniqueID(), group ? group->groupTitle() : QString(),
                                      record->title());
    }
    return text;
}

QString orderText(const SortDescriptor &descriptor)
{
    return u"%1, %2"_s.arg(descriptor.keyName(), descriptor.ascending ? u"ascending"_s : u"descending"_s);
}

int runSearch(const QStringList &arguments)
{
    CommandParser command(u"Finds the records that hold every word (in tags, title, name, comment, note, "
                          "extension, voucher number or text, ignoring case and accents), optionally dated "
                          "within a period and of one file kind. Exit status 0 when records were found, 1 "
                          "when none were."_s,
                          u"PATH [WORDS...]"_s, u"The archive and the words."_s);
    const QCommandLineOption from(u"from"_s, u"The first day of the period (YYYY-MM-DD)."_s, u"DATE"_s);
    const QCommandLineOption to(u"to"_s, u"The last day of the period (YYYY-MM-DD)."_s, u"DATE"_s);
    const QCommandLineOption kind(u"kind"_s, u"The file kind; * and ? are wildcards."_s, u"KIND"_s);
    for (const QCommandLineOption &option : {from, to, kind})
        command.parser().addOption(option);
    const std::optional<QStringList> positional = command.parse(arguments, 1, -1);
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;

    std::optional<Date> startDate;
    std::optional<Date> endDate;
    // The same parsing is applied to --from and then --to. The first unreadable day stops the
    // command with a usage status.
    for (const auto &[option, date] : {std::pair{&from, &startDate}, std::pair{&to, &endDate}}) {
        if (!command.parser().isSet(*option))
            continue;
        *date = dayFromText(command.parser().value(*option));
        if (!*date) {
            printError(u"\"%1\" is no day; write it as YYYY-MM-DD."_s.arg(command.parser().value(*option)));
            return exitUsage;
        }
    }
    // A period that starts and ends on the same day is allowed, because both dates are noon of
    // that day.
    if (startDate && endDate && *endDate < *startDate) {
        printError(u"The period ends before it begins."_s);
        return exitUsage;
    }

    const std::unique_ptr<CliArchive> archive =
        openArchive(positional->constFirst(), CliArchive::Access::ReadOnly);
    if (!archive)
        return exitFailure;
    Document &document = archive->document();
    SearchPopover popover(document);
    // The popover is reset first and then given the archive's saved order. The search text and
    // filters are set on top, and searchDocuments runs last.
    popover.applyReset();
    popover.popoverViewActions(SortDescriptor::fromSettings(*document.preferences()));
    // The words are joined with single spaces into one search text; with no words the text is
    // empty.
    popover.setSearchText(positional->mid(1).join(u' '));
    if (startDate || endDate) {
        // A period open at one end reaches to the earliest or latest document date.
        popover.setFilterPeriod(true);
        if (startDate)
            popover.setStartDate(startDate);
        if (endDate)
            popover.setEndDate(endDate);
    }
    if (command.parser().isSet(kind)) {
        popover.setFilterKind(true);
        popover.setFileKind(command.parser().value(kind));
    }
    popover.searchDocuments();
    printOut(recordLines(popover.arrangedObjects()));
    // Finding nothing gives the failure status, as the help text announces.
    return popover.arrangedObjects().isEmpty() ? exitFailure : exitSuccess;
}

int runSort(const QStringList &arguments)
{
    CommandParser command(u"Sets the order of the documents list and prints the records in it. Orders: 0 "
                          "document date, 1 date added, 2 creation date, 3 modification date, 4 voucher "
                          "number, 5 title, 6 tags, 7 file kind, 8 file size; any other number orders by "
                          "date added."_s,
                          u"PATH"_s, u"The archive."_s);
    const QCommandLineOption order(u"order"_s, u"The order's number."_s, u"N"_s);
    const QCommandLineOption ascending(u"ascending"_s, u"Smallest first (largest first without it)."_s);
    command.parser().addOption(order);
    command.parser().addOption(ascending);
    const std::optional<QStringList> positional = command.parse(arguments, 1);
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;
    bool isNumber = false;
    // Without --order the value is empty and fails to convert, so --order is in effect required.
    const qint64 sortOrder = command.parser().value(order).toLongLong(&isNumber);
    if (!isNumber) {
        printError(u"--order needs a whole number; see --help."_s);
        return exitUsage;
    }

    const QString path = positional->constFirst();
    const std::unique_ptr<CliArchive> archive = openArchive(path, CliArchive::Access::ReadWrite);
    if (!archive)
        return exitFailure;
    Document &document = archive->document();
    // As the sort popover's controls do: through the keyed setter, which marks the archive changed.
    document.preferences()->setValue(u"sortOrder", sortOrder);
    // Ascending is stored as 1, and its absence as 0.
    document.preferences()->setValue(u"sortKind", qint64(command.parser().isSet(ascending)));
    // The descriptor is rebuilt from the preferences just stored, so the printed list follows the
    // saved order.
    const SortDescriptor descriptor = SortDescriptor::fromSettings(*document.preferences());
    VelloraDocumentList records = document.allDocuments();
    sortRecords(records, descriptor);
    QString error;
    // The list is printed only after a successful save; a failed save prints only the error.
    if (!archive->close(&error)) {
        printError(u"Cannot save %1: %2"_s.arg(path, error));
        return exitFailure;
    }
    printOut(u"Sorted by %1\n"_s.arg(orderText(descriptor)) + recordLines(records));
    return exitSuccess;
}

int runTags(const QStringList &arguments)
{
    CommandParser command(u"Lists every tag used in an archive, once each, ignoring case in the order."_s,
                          u"PATH"_s, u"The archive."_s);
    const std::optional<QStringList> positional = command.parse(arguments, 1);
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;
    const std::unique_ptr<CliArchive> archive =
        openArchive(positional->constFirst(), CliArchive::Access::ReadOnly);
    if (!archive)
        return exitFailure;
    QString text;
    // Tags are collected across all groups of the archive.
    for (const QString &tag : allTags(archive->document().allGroups()))
        text += tag + u'\n';
    printOut(text);
    return exitSuccess;
}

constexpr Command commands[] = {
    {"search"_L1, "search PATH [WORDS...] [--from DATE] [--to DATE] [--kind KIND]"_L1,
     "Finds records by words, a period of document dates (YYYY-MM-DD) and a file kind."_L1, runSearch},
    {"sort"_L1, "sort PATH --order N [--ascending]"_L1,
     "Sets the archive's sort order and prints the records in it."_L1, runSort},
    {"tags"_L1, "tags PATH"_L1, "Lists the tags used in the archive."_L1, runTags},
};

} // namespace

std::span<const Command> searchCommands()
{
    return commands;
}
