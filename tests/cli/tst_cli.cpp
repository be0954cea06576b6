/*
 * Runs the vellora-cli executable through cli() on archives in one temporary folder shared by all
 * tests, and checks exit codes, printed text and the archive's JSON dump. Most tests build an
 * archive with new, group add and import, then read it back through dump, info or verify. Some
 * disturb it from outside first: strace makes a chosen fsync fail, a preloaded library makes reads
 * of one stored file fail, and the database file is decoded, edited and re-encoded by hand. In the
 * cases checked, verify answers 0 for intact, 1 for damage found and 2 when it could not decide.
 * Other commands use 2 for bad arguments and 1 for a refused or missing target.
 */
#include "clirun.h"
#include "localize/localizedstring.h"
#include "model/containerdata.h"
#include "model/velloracontainer.h"
#include "model/velloragroup.h"
#include "package/databasefile.h"
#include "platform/system/hostidentity.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A failed check here marks the test as failed but returns only from this helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A new archive with one group and one imported file; the stored file's path inside the package.
QString archiveWithOneRecord(const QString &path, const QString &sourcePath)
{
    if (cli({u"new"_s, path}).exitCode != 0 || cli({u"group"_s, u"add"_s, path, u"G"_s}).exitCode != 0)
        return {};
    QFile source(sourcePath);
    // write returns -1 when it fails, hence the "< 0" test.
    if (!source.open(QIODevice::WriteOnly) || source.write("Kassenbon 0815") < 0)
        return {};
    source.close();
    if (cli({u"import"_s, path, sourcePath}).exitCode != 0)
        return {};
    return QJsonDocument::fromJson(cli({u"dump"_s, path}).out.toUtf8())
        .object()[u"companyData"_s][u"archive"_s][u"container"_s][u"groups"_s][0][u"documents"_s][0]
                 [u"path"_s]
        .toString();
}

QString integrityLog()
{
    // The integrity log lives in the user's Documents folder; verifyAnswersWithItsExitStatus
    // compares its whole content.
    QFile file(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
               u"/Vellora_Integrity_Log.txt"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every path below `folder`, relative to it.
QStringList entriesBelow(const QString &folder)
{
    QStringList found;
    // Hidden and system entries are included, so the ".tmp-" leftovers are listed too.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next().mid(folder.size() + 1));
    found.sort();
    return found;
}

// Gives an empty object when dump prints nothing parseable, so later lookups just find nothing.
QJsonObject containerOf(const QString &path)
{
    return QJsonDocument::fromJson(cli({u"dump"_s, path}).out.toUtf8())
        .object()[u"companyData"_s][u"archive"_s][u"container"_s]
        .toObject();
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void helpListsTheCommands()
    {
        // The help has to show each command with its argument shape.
        const CliRun run = cli({u"--help"_s});
        QCOMPARE(run.exitCode, 0);
        for (const QString &command : {u"new PATH"_s, u"info PATH"_s, u"ls PATH"_s, u"dump PATH"_s,
                                       u"group rm PATH NAME"_s, u"mv PATH RECORD GROUP"_s})
            QVERIFY2(run.out.contains(command), qPrintable(run.out));
    }

    void newArchiveCanBeInspected()
    {
        const QString path = m_dir.filePath(u"Belege.vlrdoc"_s);
        CliRun run = cli({u"new"_s, path, u"--title"_s, u"Belege 2026"_s});
        QCOMPARE(run.exitCode, 0);
        // An archive is a folder that holds the database file Vellora.vlrdb.
        QVERIFY(QFile::exists(path + u"/Vellora.vlrdb"_s));

        run = cli({u"info"_s, path});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(u"Title:        Belege 2026\n"_s));
        QVERIFY(run.out.contains(u"Records:      0\n"_s));
        QVERIFY(run.out.contains(u"Open marker:  closed\n"_s));
        QVERIFY(run.out.contains(u"Seal:         matches\n"_s));

        run = cli({u"dump"_s, path});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject dump = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // The default of true makes a missing key fail the comparison as well.
        QCOMPARE(dump.value(u"isAlreadyOpen"_s).toBool(true), false);
        QCOMPARE(dump.value(u"companyData"_s)[u"archive"_s][u"container"_s][u"containerTitle"_s].toString(),
                 u"Belege 2026"_s);

        QCOMPARE(cli({u"ls"_s, path}).exitCode, 0);
    }

    // A flush that fails at each step of creating an archive in turn: the command says so, and it
    // leaves an archive behind only where it says so. Once no step fails, the archive verifies.
    void newReportsWhatAFailedSaveLeaves()
    {
        // The failing flushes need strace, so the test is skipped where it is not installed.
        const QString strace = QStandardPaths::findExecutable(u"strace"_s);
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        // strace's "when=N" fails only the Nth fsync, so the runs step through the flushes of
        // creating an archive one at a time. The first run in which no fsync is left to fail
        // succeeds and ends the test. For example, if creating an archive flushes four times, runs
        // 1 to 4 fail and run 5 verifies.
        for (int call = 1; call < 30; ++call) {
            const QString path = m_dir.filePath(u"Flushed%1.vlrdoc"_s.arg(call));
            QProcess process;
            process.setProcessEnvironment(
                withSanitizerOptions(QProcessEnvironment::systemEnvironment(), u"detect_leaks=0"_s));
            // -f follows child processes, the trace itself goes to /dev/null, and only fsync is
            // traced.
            process.start(strace, {u"-f"_s, u"-qq"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s, u"trace=fsync"_s,
                                   u"-e"_s, u"inject=fsync:error=EIO:when=%1"_s.arg(call),
                                   QStringLiteral(VELLORA_CLI), u"new"_s, path});
            QVERIFY(process.waitForFinished(60000));
            const QString err = QString::fromUtf8(process.readAllStandardError());
            if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
                QCOMPARE(cli({u"verify"_s, path}).exitCode, 0);
                return;
            }
            // Each failing run has to report "Cannot create". If it leaves the folder behind, it
            // must also warn that the archive may not survive a power loss.
            QVERIFY2(err.contains(u"Cannot create"_s), qPrintable(err));
            QVERIFY2(!QFileInfo::exists(path) || err.contains(u"may not last a power loss"_s),
                     qPrintable(err));
        }
        // Reached only if all 29 runs had a failing flush.
        QFAIL("every run had a failing flush");
    }

    void inspectingWritesNothing()
    {
        const QString path = m_dir.filePath(u"Unchanged.vlrdoc"_s);
        QCOMPARE(cli({u"new"_s, path}).exitCode, 0);
        // The leftover of a save cut short, and a folder in "Files" named like one.
        writeFile(path + u"/.tmp-0123456789abcdef-Vellora.vlrdb"_s, "half a database");
        QVERIFY(QDir().mkpath(path + u"/Files/.tmp-0123456789abcdef-R"_s));
        writeFile(path + u"/Files/.tmp-0123456789abcdef-R/R"_s, "bytes");
        QFile database(path + u"/Vellora.vlrdb"_s);
        QVERIFY(database.open(QIODevice::ReadOnly));
        const QByteArray before = database.readAll();
        database.close();
        const QStringList entriesBefore = entriesBelow(path);
        // Every read-only command has to succeed; afterwards the database bytes and every entry
        // below the archive must be unchanged.
        for (const QString &command : {u"info"_s, u"ls"_s, u"dump"_s, u"verify"_s})
            QCOMPARE(cli({command, path}).exitCode, 0);
        QVERIFY(database.open(QIODevice::ReadOnly));
        QCOMPARE(database.readAll(), before);
        QCOMPARE(entriesBelow(path), entriesBefore);
        // The folder that no record refers to is a note of the verification, and the next save
        // removes it with the leftover.
        const CliRun verify = cli({u"verify"_s, path});
        // verify lists the stray folder in its report.
        QVERIFY2(verify.out.contains(u"Files/.tmp-0123456789abcdef-R\n"_s), qPrintable(verify.out));
        // A write command removes both leftovers: only Files and the database remain, and Files is
        // empty.
        QCOMPARE(cli({u"group"_s, u"add"_s, path, u"G"_s}).exitCode, 0);
        QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({u"Files"_s, u"Vellora.vlrdb"_s}));
        QVERIFY(QDir(path + u"/Files"_s).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void failuresAreReportedInPlainWords_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // Each row gives the arguments, the expected exit status and a text the standard error has
        // to contain.
        QTest::newRow("unknown command") << QStringList{u"frobnicate"_s} << 2 << u"Unknown command"_s;
        QTest::newRow("missing archive") << QStringList{u"info"_s, u"/nonexistent/X.vlrdoc"_s} << 1
                                         << u"Cannot open /nonexistent/X.vlrdoc"_s;
        // Not "damaged": there is nothing there.
        QTest::newRow("missing archive named so") << QStringList{u"info"_s, u"/nonexistent/X.vlrdoc"_s} << 1
                                                  << localizedString(u"DOCUMENT_NOT_FOUND_REASON"_s);
        // Unlike info, verify answers 2 for a missing archive: it could not decide.
        QTest::newRow("missing archive verified") << QStringList{u"verify"_s, u"/nonexistent/X.vlrdoc"_s} << 2
                                                  << localizedString(u"DOCUMENT_NOT_FOUND_REASON"_s);
        // "EXISTING" is a placeholder that the test replaces with the path of an archive it
        // creates first.
        QTest::newRow("archive exists") << QStringList{u"new"_s, u"EXISTING"_s} << 1 << u"exists already"_s;
        QTest::newRow("no argument") << QStringList{u"ls"_s} << 2 << u"Expected 1 argument"_s;
    }

    void failuresAreReportedInPlainWords()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // For the placeholder row an archive is created first, so that the `new` under test meets
        // an existing path.
        if (arguments.constLast() == u"EXISTING") {
            arguments.last() = m_dir.filePath(u"Existing.vlrdoc"_s);
            QCOMPARE(cli({u"new"_s, arguments.constLast()}).exitCode, 0);
        }
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void importSingleFilesAndBatches()
    {
        const QString path = m_dir.filePath(u"Import.vlrdoc"_s);
        QCOMPARE(cli({u"new"_s, path}).exitCode, 0);
        // Before any group exists, the import is refused with 1 and the message names the missing
        // group, even though the file does not exist either.
        CliRun run = cli({u"import"_s, path, m_dir.filePath(u"nothing.txt"_s)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"no group"_s), qPrintable(run.err));
        QCOMPARE(cli({u"group"_s, u"add"_s, path, u"Belege"_s}).exitCode, 0);

        const QString invoice = m_dir.filePath(u"Rechnung.txt"_s);
        QFile file(invoice);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Rechnung Nr. 17, Summe 12,50 EUR");
        file.close();
        // Title, comma-separated tags and slip number are all set on import.
        run = cli({u"import"_s, path, invoice, u"--title"_s, u"Rechnung 17"_s, u"--tags"_s, u"Steuer,2026"_s,
                   u"--slip"_s, u"RE-17"_s});
        QCOMPARE(run.exitCode, 0);
        // The same file given twice gives two records; the command reports both as archived.
        run = cli(
            {u"import"_s, path, invoice, invoice, u"--comment"_s, u"zweimal"_s, u"--group"_s, u"Belege"_s});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(u"Archived 2 of 2 files"_s));

        run = cli({u"dump"_s, path});
        const QJsonObject container = QJsonDocument::fromJson(run.out.toUtf8())
                                          .object()[u"companyData"_s][u"archive"_s][u"container"_s]
                                          .toObject();
        // The records are read in import order: index 0 is the single import, index 2 the second
        // file of the batch.
        const QJsonArray records = container[u"groups"_s][0][u"documents"_s].toArray();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0][u"title"_s].toString(), u"Rechnung 17"_s);
        QCOMPARE(records[0][u"slipNumber"_s].toString(), u"RE-17"_s);
        QCOMPARE(records[0][u"contentString"_s].toString(), u"Rechnung Nr. 17, Summe 12,50 EUR"_s);
        // "Steuer,2026" is split at the comma into two tags.
        QCOMPARE(records[0][u"tags"_s].toArray().size(), 2);
        QCOMPARE(records[2][u"comment"_s].toString(), u"zweimal"_s);
        // One audit entry for each archived file.
        QCOMPARE(container[u"logs"_s].toArray().size(), 3);
        // The seal still matches after the imports.
        QVERIFY(cli({u"info"_s, path}).out.contains(u"Seal:         matches\n"_s));
    }

    void verifyAnswersWithItsExitStatus()
    {
        const QString path = m_dir.filePath(u"Verify.vlrdoc"_s);
        QCOMPARE(cli({u"new"_s, path}).exitCode, 0);
        QCOMPARE(cli({u"group"_s, u"add"_s, path, u"G"_s}).exitCode, 0);
        const QString file = m_dir.filePath(u"verify.txt"_s);
        QFile source(file);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("Kassenbon 0815");
        source.close();
        QCOMPARE(cli({u"import"_s, path, file}).exitCode, 0);
        QCOMPARE(cli({u"verify"_s, path}).exitCode, 0);

        const QJsonObject container = QJsonDocument::fromJson(cli({u"dump"_s, path}).out.toUtf8())
                                          .object()[u"companyData"_s][u"archive"_s][u"container"_s]
                                          .toObject();
        const QString entry = container[u"groups"_s][0][u"documents"_s][0][u"path"_s].toString();
        // Deleting the stored file behind the archive's back turns verify's answer to 1, and the
        // report names the missing entry.
        QVERIFY(QFile::remove(path + u'/' + entry));
        const CliRun run = cli({u"verify"_s, path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(entry), qPrintable(run.out));
        // The verdict points to the integrity log; it is where the application writes it.
        const QString lines = localizedString(u"INTEGRITY_LOG_MISSING_FAIL"_s) + u"  "_s + entry + u"\n\n"_s;
        // The log holds exactly one entry: the localised message, two spaces, the entry, then a
        // blank line.
        QCOMPARE(integrityLog(), lines);
        QVERIFY2(run.out.contains(u"Integrity log: "_s +
                                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
                 qPrintable(run.out));

        // An archive that does not exist cannot be checked, which gives 2.
        QCOMPARE(cli({u"verify"_s, m_dir.filePath(u"none.vlrdoc"_s)}).exitCode, 2);
    }

    // A disk error is no proof of damage: the file could not be checked, which is an error.
    void unreadableStoredFileIsAnError()
    {
        const QString path = m_dir.filePath(u"Unreadable.vlrdoc"_s);
        const QString entry = archiveWithOneRecord(path, m_dir.filePath(u"unreadable.txt"_s));
        QVERIFY(!entry.isEmpty());
        QProcessEnvironment environment =
            withSanitizerOptions(QProcessEnvironment::systemEnvironment(), u"verify_asan_link_order=0"_s);
        environment.insert(u"LD_PRELOAD"_s, QStringLiteral(VELLORA_FAILING_READ));
        // Reads fail only for paths ending in the stored entry, so the database itself still
        // opens.
        environment.insert(u"VELLORA_TEST_FAILING_READ"_s, entry);
        const CliRun run = cli({u"verify"_s, path}, environment);
        // Exit 2 and the "unreadable" heading. The unreadable line names the entry and no
        // "corrupted" line appears, because a read error proves nothing about the content.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.out.startsWith(localizedString(u"INTEGRITY_STRING_UNREADABLE"_s)), qPrintable(run.out));
        QVERIFY2(run.out.contains(localizedString(u"INTEGRITY_LOG_UNREADABLE_FAIL"_s) + u"  "_s + entry),
                 qPrintable(run.out));
        QVERIFY2(!run.out.contains(localizedString(u"INTEGRITY_LOG_CORRUPTED_FAIL"_s)), qPrintable(run.out));
        QVERIFY2(run.err.contains(u"could not be read"_s), qPrintable(run.err));
        // Without the preload the same archive verifies cleanly; the failed read left no mark.
        QCOMPARE(cli({u"verify"_s, path}).exitCode, 0);
    }

    // A change made outside the program is told at once, and neither the next save nor any later
    // one erases the evidence: verify, info and their texts keep showing it.
    void brokenSealStaysEvidentAfterSaves()
    {
        const QString path = m_dir.filePath(u"Tampered.vlrdoc"_s);
        QVERIFY(!archiveWithOneRecord(path, m_dir.filePath(u"tampered.txt"_s)).isEmpty());
        // An audit entry removed by hand; the seal is left as it was.
        QFile file(path + u"/Vellora.vlrdb"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Decodes the database and its container, empties the audit log, and encodes it again. The
        // seal stays as it was, so it no longer matches the content.
        std::optional<DatabaseFile> database = decodeDatabaseFile(file.readAll(), nullptr);
        file.close();
        QVERIFY(database);
        const std::shared_ptr<VelloraContainer> container =
            unarchiveContainerData(database->companyData, nullptr);
        QVERIFY(container);
        // The one audit entry is the import's.
        QCOMPARE(container->logEntries().size(), 1);
        container->setLogs({});
        database->companyData = archiveContainerData(*container, nullptr);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(encodeDatabaseFile(*database, nullptr));
        file.close();

        // The next save reports the broken seal on standard error but still succeeds.
        CliRun run = cli({u"group"_s, u"add"_s, path, u"H"_s});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(localizedString(u"SEAL_MISMATCH_AT_OPENING_ALERT"_s)), qPrintable(run.err));
        // A second save must not hide the finding either.
        QCOMPARE(cli({u"group"_s, u"add"_s, path, u"I"_s}).exitCode, 0);

        // verify answers 1 and starts with the "changed outside" text. The report and the
        // integrity log both name the current host.
        run = cli({u"verify"_s, path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.startsWith(localizedString(u"INTEGRITY_STRING_CHANGED_OUTSIDE"_s)),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(localizedString(u"INTEGRITY_LOG_SEAL_MISMATCH_FOUND"_s)),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(currentHostText()), qPrintable(run.out));
        QVERIFY(integrityLog().contains(currentHostText()));

        run = cli({u"info"_s, path});
        // The saves sealed the archive again, so the seal matches now. info still reports where
        // the break was found and on which host.
        QVERIFY2(run.out.contains(u"Seal:         matches\n"_s), qPrintable(run.out));
        QVERIFY2(run.out.contains(u"Seal broken:  found "_s), qPrintable(run.out));
        QVERIFY2(run.out.contains(u"on \"%1\"\n"_s.arg(currentHostText())), qPrintable(run.out));
    }

    void folderBecomesAGroup()
    {
        const QString path = m_dir.filePath(u"Folders.vlrdoc"_s);
        QCOMPARE(cli({u"new"_s, path}).exitCode, 0);
        const QString folder = m_dir.filePath(u"Tankbelege"_s);
        QVERIFY(QDir().mkpath(folder + u"/Alt"_s));
        // Two files at the top, one in a subfolder and one hidden file. Only the two at the top
        // are archived, so hidden files and subfolders are left out.
        for (const QString &name : {u"juni.txt"_s, u"juli.txt"_s, u"Alt/mai.txt"_s, u".hidden"_s})
            writeFile(folder + u'/' + name, "Tankstelle");

        CliRun run = cli({u"import"_s, path, folder, u"--comment"_s, u"Dienstwagen"_s});
        QCOMPARE(run.exitCode, 0);
        // Importing a folder creates a group named after it.
        QVERIFY2(run.out.contains(u"Archived 2 files into the new group Tankbelege"_s), qPrintable(run.out));
        const QJsonObject container = containerOf(path);
        const QJsonArray groups = container[u"groups"_s].toArray();
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0][u"groupTitle"_s].toString(), u"Tankbelege"_s);
        const QJsonArray records = groups[0][u"documents"_s].toArray();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0][u"comment"_s].toString(), u"Dienstwagen"_s);
        // One audit entry for each archived file.
        QCOMPARE(container[u"logs"_s].toArray().size(), 2);

        // A folder mixed with a file, or a folder given with --group, is refused as bad arguments
        // with 2.
        run = cli({u"import"_s, path, folder, m_dir.filePath(u"Rechnung.txt"_s)});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(u"is a folder"_s), qPrintable(run.err));
        run = cli({u"import"_s, path, folder, u"--group"_s, u"Tankbelege"_s});
        QCOMPARE(run.exitCode, 2);
    }

    void groupsAreChangedDeletedAndReordered()
    {
        const QString path = m_dir.filePath(u"Groups.vlrdoc"_s);
        QCOMPARE(cli({u"new"_s, path}).exitCode, 0);
        for (const QString &title : {u"Bank"_s, u"Kfz"_s, u"Miete"_s})
            QCOMPARE(cli({u"group"_s, u"add"_s, path, title}).exitCode, 0);
        // Renames Bank to Konto and locks it. A locked group cannot be deleted (exit 1) until
        // --no-lock is given.
        CliRun run = cli({u"group"_s, u"edit"_s, path, u"Bank"_s, u"--title"_s, u"Konto"_s,
                          u"--description"_s, u"Girokonto"_s, u"--lock"_s});
        QCOMPARE(run.exitCode, 0);
        run = cli({u"group"_s, u"rm"_s, path, u"Konto"_s});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"cannot be deleted"_s), qPrintable(run.err));
        QCOMPARE(cli({u"group"_s, u"edit"_s, path, u"Konto"_s, u"--no-lock"_s}).exitCode, 0);

        const QString file = m_dir.filePath(u"auszug.txt"_s);
        writeFile(file, "Kontoauszug 3/2026");
        // The same file imported twice into Konto gives two records, one to move and one to
        // delete.
        QCOMPARE(cli({u"import"_s, path, file, file, u"--group"_s, u"Konto"_s, u"--no-lock"_s}).exitCode, 0);
        QJsonArray records = containerOf(path)[u"groups"_s][0][u"documents"_s].toArray();
        QCOMPARE(records.size(), 2);
        const QString moved = records[0][u"uniqueID"_s].toString();
        const QString deleted = records[1][u"uniqueID"_s].toString();
        // Moving a record into the group it is already in is refused with 1.
        run = cli({u"mv"_s, path, moved, u"Konto"_s});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"already"_s), qPrintable(run.err));
        QCOMPARE(cli({u"mv"_s, path, moved, u"Miete"_s}).exitCode, 0);
        // Moves Miete to the front, so the order becomes Miete, Konto, Kfz. Deleting Konto next
        // leaves Miete, Kfz.
        QCOMPARE(cli({u"group"_s, u"move"_s, path, u"Miete"_s, u"0"_s}).exitCode, 0);
        // Deleting the group also deletes its remaining record and that record's stored file.
        QCOMPARE(cli({u"group"_s, u"rm"_s, path, u"Konto"_s}).exitCode, 0);

        const QJsonObject container = containerOf(path);
        const QJsonArray groups = container[u"groups"_s].toArray();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0][u"groupTitle"_s].toString(), u"Miete"_s);
        QCOMPARE(groups[0][u"documents"_s][0][u"uniqueID"_s].toString(), moved);
        QCOMPARE(groups[1][u"groupTitle"_s].toString(), u"Kfz"_s);
        // Two created on import, one deleted with its group; moving wrote nothing.
        const QJsonArray logs = container[u"logs"_s].toArray();
        QCOMPARE(logs.size(), 3);
        // The third entry, of kind 1, names the deleted record.
        QCOMPARE(logs[2][u"logKind"_s].toInt(), 1);
        QCOMPARE(logs[2][u"objectUniqueID"_s].toString(), deleted);
        // Stored files sit under Files/ by unique ID; only the moved record's file is still there.
        QVERIFY(!QFileInfo::exists(path + u"/Files/"_s + deleted));
        QVERIFY(QFileInfo::exists(path + u"/Files/"_s + moved));
    }

    void groupCommandsRefuseBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        QTest::newRow("unknown action")
            << QStringList{u"group"_s, u"frob"_s, u"ARCHIVE"_s, u"G"_s} << 2 << u"Unknown group action"_s;
        QTest::newRow("move without index")
            << QStringList{u"group"_s, u"move"_s, u"ARCHIVE"_s, u"G"_s} << 2 << u"expects 3 arguments"_s;
        QTest::newRow("index not a number")
            << QStringList{u"group"_s, u"move"_s, u"ARCHIVE"_s, u"G"_s, u"erste"_s} << 2
            << u"INDEX must be"_s;
        // With one group, the only valid index is 0.
        QTest::newRow("index past the end")
            << QStringList{u"group"_s, u"move"_s, u"ARCHIVE"_s, u"G"_s, u"1"_s} << 2 << u"from 0 to 0"_s;
        QTest::newRow("unknown group")
            << QStringList{u"group"_s, u"rm"_s, u"ARCHIVE"_s, u"H"_s} << 1 << u"No group is called \"H\""_s;
        QTest::newRow("lock and no-lock")
            << QStringList{u"group"_s, u"edit"_s, u"ARCHIVE"_s, u"G"_s, u"--lock"_s, u"--no-lock"_s} << 2
            << u"exclude each other"_s;
        QTest::newRow("unknown record")
            << QStringList{u"mv"_s, u"ARCHIVE"_s, u"R"_s, u"G"_s} << 1 << u"No record is called \"R\""_s;
    }

    void groupCommandsRefuseBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The first row creates the shared archive and later rows reuse it. After each refused
        // command the archive must still have exactly one group.
        const QString path = m_dir.filePath(u"BadArguments.vlrdoc"_s);
        if (!QFileInfo::exists(path)) {
            QCOMPARE(cli({u"new"_s, path}).exitCode, 0);
            QCOMPARE(cli({u"group"_s, u"add"_s, path, u"G"_s}).exitCode, 0);
        }
        // Replaces the placeholder wherever it occurs in the arguments.
        arguments.replaceInStrings(u"ARCHIVE"_s, path);
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(containerOf(path)[u"groups"_s].toArray().size(), 1);
    }

    void archiveOpenElsewhereIsOnlyReadByInspection()
    {
        const QString path = m_dir.filePath(u"Held.vlrdoc"_s);
        QCOMPARE(cli({u"new"_s, path}).exitCode, 0);
        QFile file(path + u"/Vellora.vlrdb"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::optional<DatabaseFile> database = decodeDatabaseFile(file.readAll(), nullptr);
        file.close();
        QVERIFY(database);
        // Marks the archive as open on another host. Inspection still works (exit 0) and info
        // names that host.
        database->isAlreadyOpen = true;
        database->host = u"empfang (Max Muster)"_s;
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(encodeDatabaseFile(*database, nullptr));
        file.close();

        const CliRun run = cli({u"info"_s, path});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(u"Open marker:  open by \"empfang (Max Muster)\""_s));
    }

    void searchSortAndTags()
    {
        const QString path = m_dir.filePath(u"Search.vlrdoc"_s);
        QCOMPARE(cli({u"new"_s, path}).exitCode, 0);
        QCOMPARE(cli({u"group"_s, u"add"_s, path, u"Reisen"_s}).exitCode, 0);
        const QString hotel = m_dir.filePath(u"hotel.txt"_s);
        const QString tank = m_dir.filePath(u"tank.txt"_s);
        // The hotel text holds an accented word in UTF-8; the search below finds it when given
        // without the accent.
        for (const auto &[file, text] : {std::pair{hotel, QByteArray("Zahlung per \xc3\x9c"
                                                                     "berweisung")},
                                         std::pair{tank, QByteArray("Quittung Tankstelle")}}) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text);
        }
        QCOMPARE(cli({u"import"_s, path, hotel, u"--title"_s, u"Hotel K\u00f6ln"_s, u"--slip"_s, u"RE-10"_s,
                      u"--tags"_s, u"Tax,Travel"_s})
                     .exitCode,
                 0);
        QCOMPARE(cli({u"import"_s, path, tank, u"--title"_s, u"Tanken"_s, u"--slip"_s, u"RE-9"_s, u"--tags"_s,
                      u"tax"_s})
                     .exitCode,
                 0);

        // Words in any field, ignoring case and accents; one line per record.
        CliRun run = cli({u"search"_s, path, u"KOLN"_s, u"uberweisung"_s});
        QCOMPARE(run.exitCode, 0);
        const QStringList line = run.out.trimmed().split(u'\t');
        QCOMPARE(line.size(), 3);
        QCOMPARE(line.at(1), u"Reisen"_s);
        QCOMPARE(line.at(2), u"Hotel K\u00f6ln"_s);
        // Spaces around the term are ignored and case is too, so "tax" matches both records' tags.
        run = cli({u"search"_s, path, u"  tax  "_s});
        QCOMPARE(run.out.count(u'\n'), 2);
        // The two terms match different records, so nothing matches both: empty output and exit 1.
        run = cli({u"search"_s, path, u"k\u00f6ln"_s, u"tanken"_s});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        // Every record was archived today.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // --from and --to both include the given day.
        QCOMPARE(cli({u"search"_s, path, u"--from"_s, today, u"--to"_s, today}).out.count(u'\n'), 2);
        QCOMPARE(cli({u"search"_s, path, u"--from"_s, QDate::currentDate().addDays(1).toString(Qt::ISODate)})
                     .exitCode,
                 1);
        // A kind of "*" matches every record.
        QCOMPARE(cli({u"search"_s, path, u"--kind"_s, u"*"_s}).out.count(u'\n'), 2);
        // A day that does not exist is refused with 2, naming the expected format.
        run = cli({u"search"_s, path, u"--from"_s, u"2026-02-30"_s});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(u"YYYY-MM-DD"_s), qPrintable(run.err));

        // The sort order is stored in the archive and the records are printed in it.
        run = cli({u"sort"_s, path, u"--order"_s, u"4"_s, u"--ascending"_s});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(u"Sorted by slipNumber, ascending\n"_s), qPrintable(run.out));
        // Slip numbers are compared by their number: RE-9 comes before RE-10, which a plain text
        // comparison would reverse.
        QVERIFY(run.out.indexOf(u"Tanken"_s) < run.out.indexOf(u"Hotel"_s));
        run = cli({u"info"_s, path});
        // The chosen order is stored in the archive, and saving it keeps the seal matching.
        QVERIFY(run.out.contains(u"sortOrder = 4\n"_s));
        QVERIFY(run.out.contains(u"sortKind = 1\n"_s));
        QVERIFY(run.out.contains(u"Seal:         matches\n"_s));
        // Without --ascending the order is descending.
        QVERIFY(cli({u"sort"_s, path, u"--order"_s, u"12"_s})
                    .out.startsWith(u"Sorted by dateAdded, descending\n"_s));
        // A non-numeric order is refused as a bad argument.
        QCOMPARE(cli({u"sort"_s, path, u"--order"_s, u"title"_s}).exitCode, 2);

        run = cli({u"tags"_s, path});
        QCOMPARE(run.exitCode, 0);
        // Tags that differ only in case are listed separately, one per line.
        QCOMPARE(run.out, u"Tax\ntax\nTravel\n"_s);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
