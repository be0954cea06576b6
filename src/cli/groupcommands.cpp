// The commands that make, change, delete and reorder groups, and move records between them.
#include "cli/cliarchive.h"
#include "cli/climainviewui.h"
#include "cli/command.h"
#include "cli/commandparser.h"
#include "cli/itemresolver.h"

#include "manage/mainview.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Opens the archive at `path` as the application does, lets `change` work on it and closes it,
// which saves. What `change` reports as done is printed only once that save succeeded. Answers
// the exit status of `change` unless opening or saving fails.
int changeArchive(const QString &path, const std::function<int(Document &, QString &done)> &change)
{
    QString error;
    std::unique_ptr<CliArchive> archive =
        CliArchive::open(path, CliArchive::Access::ReadWrite, false, &error);
    if (!archive) {
        printError(u"Cannot open %1: %2"_s.arg(path, error));
        return exitFailure;
    }
    QString done;
    // The change's status is kept but returned only after close, so a failed save replaces it with
    // exitFailure.
    const int status = change(archive->document(), done);
    // Closing saves; the done text is printed only afterwards, so a change that was not written is
    // never reported.
    if (!archive->close(&error)) {
        printError(u"Cannot save %1: %2; nothing was changed."_s.arg(path, error));
        return exitFailure;
    }
    printOut(done);
    return status;
}

// Options shared by group add and edit: title and description take a value, while lock and no-lock
// are flags that runGroup refuses together.
struct GroupOptions
{
    QCommandLineOption title{u"title"_s, u"edit: the group's new title."_s, u"T"_s};
    QCommandLineOption description{u"description"_s, u"The group's description."_s, u"D"_s};
    QCommandLineOption lock{u"lock"_s, u"Lock the group against deletion."_s};
    QCommandLineOption noLock{u"no-lock"_s, u"Unlock the group."_s};
};

// What the group sheet's fields would change, through the keyed setter as the sheet does.
void fillGroupSheet(VelloraGroup &group, const QCommandLineParser &parser, const GroupOptions &options)
{
    // Only options that were given are written, so edit leaves every other field as it was.
    if (parser.isSet(options.title))
        group.setValue(u"groupTitle", parser.value(options.title));
    if (parser.isSet(options.description))
        group.setValue(u"groupDescription", parser.value(options.description));
    // Either flag sets isLocked: --lock gives true and --no-lock gives false; with neither, the
    // field is left alone.
    if (parser.isSet(options.lock) || parser.isSet(options.noLock))
        group.setValue(u"isLocked", parser.isSet(options.lock));
}

QString describeGroup(const VelloraGroup &group)
{
    // The identifier is shown beside the title because titles can repeat, as resolveByName allows
    // for.
    return u"%1 (%2)"_s.arg(group.groupTitle(), group.databaseObjectUniqueID());
}

int addGroup(Document &document, const QString &title, const QCommandLineParser &parser,
             const GroupOptions &options, QString &done)
{
    // Add starts with no group; the group that addGroup opens its sheet with is read back from the
    // UI object.
    CliMainViewUi ui(nullptr);
    MainView mainView(document, ui);
    mainView.addGroup();
    const std::shared_ptr<VelloraGroup> group = ui.sheetGroup();
    group->setValue(u"groupTitle", title);
    // This runs after the positional title is set, so a --title given to add replaces NAME.
    fillGroupSheet(*group, parser, options);
    // The fields are filled before closeAddGroupSheet, which ends the sheet.
    mainView.closeAddGroupSheet();
    done = u"Added group %1\n"_s.arg(describeGroup(*group));
    return exitSuccess;
}

int editGroup(Document &document, const std::shared_ptr<VelloraGroup> &group,
              const QCommandLineParser &parser, const GroupOptions &options, QString &done)
{
    // editGroup takes no argument, so the group to edit reaches the view through the UI object.
    CliMainViewUi ui(group);
    MainView mainView(document, ui);
    mainView.editGroup();
    fillGroupSheet(*ui.sheetGroup(), parser, options);
    mainView.closeAddGroupSheet();
    done = u"Changed group %1\n"_s.arg(describeGroup(*group));
    return exitSuccess;
}

int deleteGroup(Document &document, const std::shared_ptr<VelloraGroup> &group, QString &done)
{
    // The confirmation is answered with OK: naming the group on the command line is the choice.
    CliMainViewUi ui(group);
    MainView mainView(document, ui);
    // Counted before deletion, because the report needs the number after the group is gone.
    const qsizetype records = group->documentCount();
    mainView.deleteGroup();
    // Success is judged by whether the group left the archive; a refused deletion leaves it there,
    // and the problems collected by the UI say why.
    if (document.allGroups().contains(group)) {
        printError(u"Cannot delete group %1: %2"_s.arg(describeGroup(*group), ui.problems().join(u' ')));
        return exitFailure;
    }
    done = u"Deleted group %1 with %2 records\n"_s.arg(describeGroup(*group), QString::number(records));
    return exitSuccess;
}

int moveGroup(Document &document, const std::shared_ptr<VelloraGroup> &group, const QString &indexText,
              QString &done)
{
    const VelloraGroupList groups = document.allGroups();
    bool valid = false;
    const qsizetype index = indexText.toLongLong(&valid);
    // INDEX must lie between 0 and one less than the number of groups; with 5 groups that is 0 to
    // 4.
    if (!valid || index < 0 || index >= groups.size()) {
        printError(
            u"INDEX must be a number from 0 to %1, the group's place in the list."_s.arg(groups.size() - 1));
        return exitUsage;
    }
    // The group lands at `index`: a drop row below the group's own row counts that row too.
    const qsizetype from = groups.indexOf(group);
    CliMainViewUi ui(group);
    MainView mainView(document, ui);
    // Moving from 1 to 3 passes drop row 4: in A B C D E, dropping B above E gives A C D B E, with
    // B at 3. Moving upward, from 3 to 1, passes 1 unchanged.
    mainView.moveGroupsFromIndexes({from}, index > from ? index + 1 : index);
    done = u"Moved group %1 to index %2\n"_s.arg(describeGroup(*group), QString::number(index));
    return exitSuccess;
}

int runGroup(const QStringList &arguments)
{
    CommandParser command(u"Manages groups: add, edit, rm (refused for locked groups and groups with locked "
                          u"records) and move (to INDEX, 0 for the first place)."_s,
                          u"add|edit|rm|move PATH NAME [INDEX]"_s,
                          u"The action, the archive, the group (a new title for add) and for move its new "
                          u"place."_s);
    const GroupOptions options;
    for (const QCommandLineOption &option :
         {options.title, options.description, options.lock, options.noLock})
        command.parser().addOption(option);
    // Three or four positionals are accepted here; the exact count for each action is checked
    // below, since only move takes INDEX.
    const std::optional<QStringList> positional = command.parse(arguments, 3, 4);
    // A nullopt means a usage error was already printed; a list with help shown means help was
    // printed, which counts as success.
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;
    const QCommandLineParser &parser = command.parser();
    const QString action = positional->at(0);
    if (action != u"add" && action != u"edit" && action != u"rm" && action != u"move") {
        printError(u"Unknown group action \"%1\"."_s.arg(action));
        return exitUsage;
    }
    // For example, "group rm PATH NAME 2" is refused here, although the parser accepted four
    // arguments.
    if (positional->size() != (action == u"move" ? 4 : 3)) {
        printError(
            u"\"group %1\" expects %2 arguments; see --help."_s.arg(action).arg(action == u"move" ? 3 : 2));
        return exitUsage;
    }
    if (parser.isSet(options.lock) && parser.isSet(options.noLock)) {
        printError(u"--lock and --no-lock exclude each other."_s);
        return exitUsage;
    }
    // For add, NAME is the new group's title; for the other actions it names an existing group.
    const QString name = positional->at(2);
    // Every action runs inside changeArchive, so the archive is opened, changed and saved once,
    // and the lambda's status becomes the exit status.
    return changeArchive(positional->at(1), [&](Document &document, QString &done) {
        if (action == u"add")
            return addGroup(document, name, parser, options, done);
        QString error;
        // Resolution waits until the archive is open, because names are matched against its
        // groups.
        const std::shared_ptr<VelloraGroup> group = resolveGroup(document, name, &error);
        if (!group) {
            printError(error);
            return exitFailure;
        }
        if (action == u"edit")
            return editGroup(document, group, parser, options, done);
        if (action == u"rm")
            return deleteGroup(document, group, done);
        return moveGroup(document, group, positional->at(3), done);
    });
}

int runMove(const QStringList &arguments)
{
    CommandParser command(u"Moves a record to another group, as dragging it onto the group does; locks do "
                          u"not prevent it and no audit entry is written."_s,
                          u"PATH RECORD GROUP"_s, u"The archive, the record and the group it goes to."_s);
    const std::optional<QStringList> positional = command.parse(arguments, 3);
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;
    return changeArchive(positional->at(0), [&](Document &document, QString &done) {
        QString error;
        const std::shared_ptr<VelloraDocument> record = resolveRecord(document, positional->at(1), &error);
        // The group is looked up only when the record was found, so error keeps the record's
        // reason; both failures then reach the same branch with group null.
        const std::shared_ptr<VelloraGroup> group =
            record ? resolveGroup(document, positional->at(2), &error) : nullptr;
        if (!group) {
            printError(error);
            return exitFailure;
        }
        CliMainViewUi ui(nullptr);
        MainView mainView(document, ui);
        // A false result is reported as the record already being in that group.
        if (!mainView.moveDocumentToGroup(record, group)) {
            printError(u"%1 is in group %2 already."_s.arg(record->title(), group->groupTitle()));
            return exitFailure;
        }
        done = (u"Moved %1 (%2) to group %3\n"_s.arg(record->title(), record->uniqueID(),
                                                     describeGroup(*group)));
        return exitSuccess;
    });
}

// Each entry pairs the help text shown for a command with the function that runs it; groupCommands
// hands out this table.
constexpr Command commands[] = {
    {"group"_L1,
     "group add PATH NAME [--description D] [--lock|--no-lock]\n"
     "  group edit PATH NAME [--title T] [--description D] [--lock|--no-lock]\n"
     "  group rm PATH NAME\n"
     "  group move PATH NAME INDEX"_L1,
     "Adds, changes, deletes (each record logged as deleted) or reorders a group."_L1, runGroup},
    {"mv"_L1, "mv PATH RECORD GROUP"_L1, "Moves a record to another group."_L1, runMove},
};

} // namespace

std::span<const Command> groupCommands()
{
    return commands;
}
