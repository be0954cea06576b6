/*
 * Runs the record commands of the command line (edit, copy-out, export, rm) against one archive
 * built once in initTestCase and shared by every test function. QtTest runs the slots in the order
 * they are declared, and later functions depend on earlier ones: edit renames Quittung, the
 * failure rows expect Brief to be locked, and removeDeletesAndLogs removes the first record last.
 * Results are read back as JSON from the dump command, and from the bytes and extended attributes
 * of the files that copy-out and export write.
 */
#include "../package/fakeui.h"
#include "clirun.h"

#include "model/velloracontainer.h"
#include "model/velloragroup.h"
#include "package/document.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/xattr.h>

using namespace Qt::StringLiterals;

namespace {

// Returns an empty array when the file cannot be opened, which compares the same as an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the user.xdg.tags extended attribute into a 1024-byte buffer; a negative result (no
// attribute, or one that does not fit) gives an empty array, otherwise only the bytes actually
// read are kept.
QByteArray tagsOf(const QString &path)
{
    QByteArray value(1024, '\0');
    const ssize_t size = getxattr(QFile::encodeName(path).constData(), "user.xdg.tags", value.data(), 1024);
    return size < 0 ? QByteArray() : value.left(size);
}

} // namespace

class TestCliRecords : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_archive;

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Missing keys along companyData, archive and container give an empty object, so a dump that
    // fails turns into failed comparisons rather than a crash.
    QJsonObject container()
    {
        return QJsonDocument::fromJson(cli({u"dump"_s, m_archive}).out.toUtf8())
            .object()[u"companyData"_s][u"archive"_s][u"container"_s]
            .toObject();
    }

private Q_SLOTS:
    // An archive with one group "Belege" of three records: Rechnung (RE-10), Quittung (RE-9), Brief.
    void initTestCase()
    {
        // Set first, so it is already in the environment when the document is made and saved and
        // when the later commands run.
        qputenv("VELLORA_TIME_SCALE", "0.01");
        m_archive = m_dir.filePath(u"Records.vlrdoc"_s);
        {
            // New groups are locked by default; this one is not, so that its records can go.
            FakeUi ui;
            Document document;
            document.windowControllerDidLoadNib(&ui);
            const auto group = VelloraGroup::create();
            group->setGroupTitle(u"Belege"_s);
            group->setIsLocked(false);
            // The group is parented to the container before it is stored in the container's group
            // list.
            group->setParent(document.container().get());
            document.container()->setGroups({group});
            QString error;
            QVERIFY2(document.saveToURL(m_archive, &error), qPrintable(error));
            bool closed = false;
            // Closing reports whether it saved; QTRY_VERIFY keeps polling until the callback has
            // reported a save.
            document.shouldCloseWindowController([&closed](bool saved, const QString &) { closed = saved; });
            QTRY_VERIFY(closed);
        }
        // Rechnung and Quittung are imported unlocked with slip numbers, and Brief locked, for the
        // "locked record" row; editChangesAndLogs reads Quittung at index 1, which relies on
        // records keeping the order they were imported in.
        QCOMPARE(cli({u"import"_s, m_archive, file(u"Rechnung.txt"_s, "Rechnung 10"), u"--slip"_s, u"RE-10"_s,
                      u"--no-lock"_s})
                     .exitCode,
                 0);
        QCOMPARE(cli({u"import"_s, m_archive, file(u"Quittung.txt"_s, "Quittung 9"), u"--slip"_s, u"RE-9"_s,
                      u"--tags"_s, u"Bar"_s, u"--no-lock"_s})
                     .exitCode,
                 0);
        QCOMPARE(cli({u"import"_s, m_archive, file(u"Brief.txt"_s, "Brief"), u"--lock"_s}).exitCode, 0);
    }

    void helpListsTheCommands()
    {
        const CliRun run = cli({u"--help"_s});
        for (const QString &command :
             {u"edit PATH RECORD"_s, u"rm PATH RECORD"_s, u"copy-out PATH RECORD DEST"_s,
              u"export group PATH NAME DIR"_s, u"export archive PATH DIR"_s})
            QVERIFY2(run.out.contains(command), qPrintable(run.out));
    }

    void editChangesAndLogs()
    {
        // The edit changes four fields but must add exactly one log entry.
        const qsizetype logsBefore = container()[u"logs"_s].toArray().size();
        const CliRun run =
            cli({u"edit"_s, m_archive, u"Quittung"_s, u"--title"_s, u"Quittung Tanken"_s, u"--comment"_s,
                 u"Dienstfahrt"_s, u"--tags"_s, u"Auto,Steuer"_s, u"--color"_s, u"2"_s});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QJsonObject archive = container();
        const QJsonObject record = archive[u"groups"_s][0][u"documents"_s][1].toObject();
        QCOMPARE(record[u"title"_s].toString(), u"Quittung Tanken"_s);
        QCOMPARE(record[u"comment"_s].toString(), u"Dienstfahrt"_s);
        QCOMPARE(record[u"tags"_s].toArray(), (QJsonArray{u"Auto"_s, u"Steuer"_s}));
        QCOMPARE(record[u"documentColorTag"_s].toInteger(), 2);
        QCOMPARE(archive[u"logs"_s].toArray().size(), logsBefore + 1);
        // The title is the record's name now; the old one is no longer known.
        QCOMPARE(cli({u"edit"_s, m_archive, u"Quittung"_s}).exitCode, 1);
    }

    void copyOutChecksAndReplacesOnlyWhenAsked()
    {
        const QString folder = m_dir.filePath(u"copies"_s);
        QVERIFY(QDir().mkpath(folder));
        // Copying into a folder names the file after the slip number and title; only the "
        // RE-10_Rechnung.txt" ending is checked.
        CliRun run = cli({u"copy-out"_s, m_archive, u"Rechnung"_s, folder});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList copies = QDir(folder).entryList(QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(copies.constFirst().endsWith(u" RE-10_Rechnung.txt"_s), qPrintable(copies.constFirst()));
        QCOMPARE(contents(folder + u'/' + copies.constFirst()), QByteArray("Rechnung 10"));

        const QString target = file(u"taken.txt"_s, "keep me");
        // The target already exists, so without --replace the copy fails with exit 1 and leaves
        // "keep me" untouched; with --replace it is overwritten.
        run = cli({u"copy-out"_s, m_archive, u"Rechnung"_s, target});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(contents(target), QByteArray("keep me"));
        QCOMPARE(cli({u"copy-out"_s, m_archive, u"Rechnung"_s, target, u"--replace"_s}).exitCode, 0);
        QCOMPARE(contents(target), QByteArray("Rechnung 10"));
    }

    void exportGroupAndArchive_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // m_archive is already set here, because QtTest calls initTestCase before any data
        // function.
        QTest::newRow("group") << QStringList{u"export"_s, u"group"_s, m_archive, u"Belege"_s};
        QTest::newRow("archive") << QStringList{u"export"_s, u"archive"_s, m_archive};
    }

    void exportGroupAndArchive()
    {
        QFETCH(QStringList, arguments);
        // Neither export-<tag> nor inner exists yet, so the command has to create the whole folder
        // chain.
        const QString folder =
            m_dir.filePath(u"export-%1/inner"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
        const CliRun run = cli(arguments << folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Sorted by name, the summary comes first because its name starts with a space; it must be
        // a PDF by its header and carry the tag "red".
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        // Three records and the summary, which is tagged red.
        QCOMPARE(files.size(), 4);
        QVERIFY2(files.constFirst().startsWith(u' ') && files.constFirst().endsWith(u".pdf"_s),
                 qPrintable(files.join(u", "_s)));
        QVERIFY(contents(folder + u'/' + files.constFirst()).startsWith("%PDF"));
        QCOMPARE(tagsOf(folder + u'/' + files.constFirst()), QByteArray("red"));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // Brief was imported with --lock, so removing it fails; the unknown export kind "all" is a
        // usage error (exit 2), and the message points to "export group".
        QTest::newRow("locked record") << QStringList{u"rm"_s, m_archive, u"Brief"_s} << 1 << u"locked"_s;
        QTest::newRow("unknown record")
            << QStringList{u"rm"_s, m_archive, u"Nichts"_s} << 1 << u"No record"_s;
        QTest::newRow("unknown group")
            << QStringList{u"export"_s, u"group"_s, m_archive, u"Keine"_s, u"x"_s} << 1 << u"No group"_s;
        QTest::newRow("unknown export")
            << QStringList{u"export"_s, u"all"_s, m_archive, u"x"_s} << 2 << u"export group"_s;
        QTest::newRow("copy below a file")
            << QStringList{u"copy-out"_s, m_archive, u"Rechnung"_s, u"BLOCKED"_s} << 1
            << u"could not be written"_s;
    }

    void failuresAreReported()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The blocker is a regular file, so no folder can be made below it to hold copy.txt.
        if (arguments.constLast() == u"BLOCKED")
            arguments.last() = file(u"blocker"_s, "a file") + u"/copy.txt"_s;
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void removeDeletesAndLogs()
    {
        const QJsonObject before = container();
        // The record is removed by its uniqueID rather than its title, so the argument to rm can
        // be an identifier as well.
        const QString identifier = before[u"groups"_s][0][u"documents"_s][0][u"uniqueID"_s].toString();
        const CliRun run = cli({u"rm"_s, m_archive, identifier});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QJsonObject after = container();
        const QJsonArray records = after[u"groups"_s][0][u"documents"_s].toArray();
        // Three records become two, because the earlier rm of the locked Brief failed.
        QCOMPARE(records.size(), 2);
        for (const QJsonValue &record : records)
            QVERIFY(record[u"uniqueID"_s].toString() != identifier);
        const QJsonArray logs = after[u"logs"_s].toArray();
        QCOMPARE(logs.size(), before[u"logs"_s].toArray().size() + 1);
        // The new last log entry has kind 1 and names the removed record; its stored file must be
        // gone from Files, and verify must still pass on the archive.
        QCOMPARE(logs.last()[u"logKind"_s].toInteger(), 1);
        QCOMPARE(logs.last()[u"objectUniqueID"_s].toString(), identifier);
        QVERIFY(!QFileInfo::exists(m_archive + u"/Files/"_s + identifier));
        QVERIFY(cli({u"verify"_s, m_archive}).exitCode == 0);
    }
};

QTEST_GUILESS_MAIN(TestCliRecords)
#include "tst_clirecords.moc"
