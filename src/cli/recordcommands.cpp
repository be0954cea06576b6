// The commands that work on archived records: edit, delete, copy out and export.
#include "cli/cliarchive.h"
#include "cli/climainviewui.h"
#include "cli/command.h"
#include "cli/commandparser.h"
#include "cli/itemresolver.h"
#include "cli/recordoptions.h"

#include "manage/exportfile.h"
#include "manage/mainview.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "platform/system/delays.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// An archive opened by a record command, with the main view working on it.
struct Session
{
    // Members are destroyed in reverse order. That removes mainView first, then ui, then archive,
    // so the main view never outlives the document and the ui it was built from.
    std::unique_ptr<CliArchive> archive;
    std::unique_ptr<CliMainViewUi> ui;
    std::unique_ptr<MainView> mainView;
};

// Only the archive is opened here. ui and mainView stay null until startMainView is called, so
// callers must call it before using either.
std::optional<Session> openSession(const QString &path, CliArchive::Access access)
{
    QString error;
    Session session;
    session.archive = CliArchive::open(path, access, false, &error);
    if (!session.archive) {
        printError(u"Cannot open %1: %2"_s.arg(path, error));
        return std::nullopt;
    }
    return session;
}

void startMainView(Session &session, const std::shared_ptr<VelloraGroup> &group)
{
    // group may be null, as for an export of the whole archive or for a record that no group
    // lists.
    session.ui = std::make_unique<CliMainViewUi>(group);
    session.mainView = std::make_unique<MainView>(session.archive->document(), *session.ui);
}

// The group whose list holds the record.
std::shared_ptr<VelloraGroup> groupOf(const Document &document,
                                      const std::shared_ptr<VelloraDocument> &record)
{
    // Returns the first group whose list contains the record, or null when none does.
    for (const std::shared_ptr<VelloraGroup> &group : document.allGroups()) {
        if (group->documents().contains(record))
            return group;
    }
    return nullptr;
}

// Opens the archive and selects the record named by `name`, as a click in the window would.
std::optional<Session> openWithRecord(const QString &path, const QString &name, CliArchive::Access access)
{
    std::optional<Session> session = openSession(path, access);
    if (!session)
        return std::nullopt;
    QString error;
    const std::shared_ptr<VelloraDocument> record = resolveRecord(session->archive->document(), name, &error);
    if (!record) {
        printError(error);
        return std::nullopt;
    }
    // The view starts on the record's own group with the record selected; runRemove and runCopyOut
    // later read that selection back from the ui.
    startMainView(*session, groupOf(session->archive->document(), record));
    session->ui->setSelectedDocument(record);
    return session;
}

// File tags are set a moment after each file is written; this lets them all happen.
void waitForDelayedTags()
{
    QEventLoop loop;
    // Waits 180ms as scaled by scaledDelay, plus a 20ms margin, so the loop ends after the delayed
    // tag writes.
    QTimer::singleShot(scaledDelay(180ms) + 20ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Reports the alerts the operation showed, then closes (and for a changed archive, saves) it;
// what was done is said only once that save succeeded.
int finish(Session &session, const QString &path, const QString &done)
{
    // Problems the ui collected during the operation are reported first. The archive is still
    // closed and saved after them, and the command then returns a failure.
    const bool failed = !session.ui->problems().isEmpty();
    if (failed)
        printError(session.ui->problems().join(u"\n"_s));
    QString error;
    if (!session.archive->close(&error)) {
        printError(u"Cannot save %1: %2"_s.arg(path, error));
        return exitFailure;
    }
    if (failed)
        return exitFailure;
    // An empty done text prints nothing on success.
    if (!done.isEmpty())
        printOut(done + u'\n');
    return exitSuccess;
}

int runEdit(const QStringList &arguments)
{
    CommandParser command(
        u"Edits a record's fields, as its sheet does, and logs it as the sheet's Close does."_s,
        u"PATH RECORD"_s, u"The archive and the record (identifier or title)."_s);
    const RecordOptions options;
    options.addTo(command.parser());
    const std::optional<QStringList> positional = command.parse(arguments, 2);
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;
    const QString path = positional->at(0);
    std::optional<Session> session = openWithRecord(path, positional->at(1), CliArchive::Access::ReadWrite);
    if (!session)
        return exitFailure;
    // editDocument opens the sheet on the selected record. The options are applied to the sheet's
    // record with tags replaced, and closeAddDocumentSheet then closes and logs it.
    session->mainView->editDocument();
    const std::shared_ptr<VelloraDocument> record = session->ui->sheetRecord();
    applyRecordOptions(*record, command.parser(), options, TagsOption::Replace);
    session->mainView->closeAddDocumentSheet();
    return finish(*session, path, u"Edited %1"_s.arg(record->uniqueID()));
}

int runRemove(const QStringList &arguments)
{
    CommandParser command(u"Deletes a record; its deletion is logged and its file leaves the archive."_s,
                          u"PATH RECORD"_s, u"The archive and the record (identifier or title)."_s);
    const std::optional<QStringList> positional = command.parse(arguments, 2);
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;
    const QString path = positional->at(0);
    std::optional<Session> session = openWithRecord(path, positional->at(1), CliArchive::Access::ReadWrite);
    if (!session)
        return exitFailure;
    // The identifier is read before deleteDocument, so the message can name the record whatever
    // the deletion does to the selection.
    const QString identifier = session->ui->selectedDocument()->uniqueID();
    session->mainView->deleteDocument();
    return finish(*session, path, u"Deleted %1"_s.arg(identifier));
}

int runCopyOut(const QStringList &arguments)
{
    CommandParser command(
        u"Copies a record's archived file out, after checking its fingerprint."_s, u"PATH RECORD DEST"_s,
        u"The archive, the record (identifier or title) and the file or folder to copy to."_s);
    const QCommandLineOption replace(u"replace"_s, u"Replace DEST when it is a file already."_s);
    command.parser().addOption(replace);
    const std::optional<QStringList> positional = command.parse(arguments, 3);
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;
    const QString path = positional->at(0);
    std::optional<Session> session = openWithRecord(path, positional->at(1), CliArchive::Access::ReadOnly);
    if (!session)
        return exitFailure;
    // A folder takes the copy under its proposed name, as the save panel proposes it.
    QString destination = positional->at(2);
    // When DEST is a folder, the copy gets its proposed name numbered 1 inside it. The existence
    // check below then applies to that final file.
    if (QFileInfo(destination).isDir())
        destination += u'/' + exportedCopyName(*session->ui->selectedDocument()).numbered(1);
    if (QFileInfo::exists(destination) && !command.parser().isSet(replace)) {
        printError(u"%1 exists already; add --replace to replace it."_s.arg(destination));
        return exitFailure;
    }
    session->ui->setSaveLocation(destination);
    session->mainView->createFileCopy();
    waitForDelayedTags();
    return finish(*session, path, u"Copied to %1"_s.arg(destination));
}

int runExport(const QStringList &arguments)
{
    CommandParser command(
        u"Exports a group or the whole archive into a folder: the archived files and a summary PDF."_s,
        u"group PATH NAME DIR | archive PATH DIR"_s,
        u"What to export, the archive, the group (identifier or title) and the export folder."_s);
    // Accepts three or four positionals; the next check matches the count to the form, so "export
    // archive PATH DIR" needs 3 and "export group PATH NAME DIR" needs 4.
    const std::optional<QStringList> positional = command.parse(arguments, 3, 4);
    if (!positional || command.helpShown())
        return positional ? exitSuccess : exitUsage;
    const QString what = positional->at(0);
    const bool isGroup = what == u"group";
    if ((!isGroup && what != u"archive") || positional->size() != (isGroup ? 4 : 3)) {
        printError(u"Expected \"export group PATH NAME DIR\" or \"export archive PATH DIR\"."_s);
        return exitUsage;
    }
    const QString path = positional->at(1);
    std::optional<Session> session = openSession(path, CliArchive::Access::ReadOnly);
    if (!session)
        return exitFailure;
    // group stays null for an archive export, and startMainView then receives null.
    std::shared_ptr<VelloraGroup> group;
    if (isGroup) {
        QString error;
        group = resolveGroup(session->archive->document(), positional->at(2), &error);
        if (!group) {
            printError(error);
            return exitFailure;
        }
    }
    startMainView(*session, group);
    // The folder is the last positional in both forms.
    const QString folder = positional->constLast();
    session->ui->setSaveLocation(folder);
    if (isGroup)
        session->mainView->exportGroup();
    else
        session->mainView->exportDocument();
    // The ui waits only when the export is still running after the call has returned.
    if (session->mainView->isExporting())
        session->ui->waitForExport();
    waitForDelayedTags();
    return finish(*session, path, u"Exported to %1"_s.arg(folder));
}

constexpr Command commands[] = {
    {"edit"_L1,
     "edit PATH RECORD [--title T] [--slip S] [--comment C] [--tags a,b] [--color N] [--lock|--no-lock]"_L1,
     "Changes a record's fields; --tags replaces its tags."_L1, runEdit},
    {"rm"_L1, "rm PATH RECORD"_L1, "Deletes a record unless it or its group is locked."_L1, runRemove},
    {"copy-out"_L1, "copy-out PATH RECORD DEST [--replace]"_L1,
     "Copies a record's archived file out of the archive."_L1, runCopyOut},
    {"export"_L1, "export group PATH NAME DIR | export archive PATH DIR"_L1,
     "Exports a group or the whole archive as a folder of files with a summary PDF."_L1, runExport},
};

} // namespace

std::span<const Command> recordCommands()
{
    return commands;
}
