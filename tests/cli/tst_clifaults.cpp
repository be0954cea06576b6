// The command line when a save fails and when it is given input or options it cannot take.
#include "../manage/smalldisk.h"
#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns true only when the file opened and every byte was written, so a short write counts as a
// failure; opening WriteOnly also truncates a file that already exists.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Every test function works in the one temporary folder held by the object, and each gives its
// archive a distinct name, so rows and functions never see each other's records.
class TestCliFaults : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A new archive with the group "Belege"; empty when it could not be made.
    QString newArchive(const QString &path)
    {
        if (cli({u"new"_s, path}).exitCode != 0 ||
            cli({u"group"_s, u"add"_s, path, u"Belege"_s}).exitCode != 0)
            return {};
        return path;
    }

    // Writes the bytes into the shared folder and returns the path, or an empty string when
    // writing failed, which later shows up as an empty command argument; a name used twice is
    // overwritten.
    QString file(const QString &name, const QByteArray &bytes = "Beleg")
    {
        const QString path = m_dir.filePath(name);
        return writeFile(path, bytes) ? path : QString();
    }

private Q_SLOTS:
    // What a command did is said only when the archive holding it was saved.
    void failedSaveGivesNoSuccessLine_data()
    {
        // The arguments hold the placeholder ARCHIVE and bare .txt names, which the test function
        // swaps for real paths; freeFiles is the count handed to fillFiles before the command
        // runs.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("freeFiles");

        QTest::newRow("single file") << QStringList{u"import"_s, u"ARCHIVE"_s, u"a.txt"_s} << 1;
        QTest::newRow("batch") << QStringList{u"import"_s, u"ARCHIVE"_s, u"a.txt"_s, u"b.txt"_s} << 2;
        QTest::newRow("group add") << QStringList{u"group"_s, u"add"_s, u"ARCHIVE"_s, u"Neu"_s} << 0;
    }

    void failedSaveGivesNoSuccessLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, freeFiles);
        // Each row mounts its own folder named after its data tag, for example "disk-single file",
        // so one row's full disk never carries over into the next.
        const QString diskFolder = m_dir.filePath(u"disk-"_s + QString::fromLatin1(QTest::currentDataTag()));
        SmallDisk disk(diskFolder, u"size=1m,nr_inodes=64"_s);
        if (!disk.mounted())
            QSKIP("needs a mount of its own (root)");
        // The archive is made on the small disk before it is filled, so that only the save done by
        // the command under test can run out of room.
        const QString path = newArchive(diskFolder + u"/Archiv.vlrdoc"_s);
        QVERIFY(!path.isEmpty());
        // The inputs are written into the shared folder, not onto the small disk, so reading them
        // succeeds and only the save fails.
        for (QString &argument : arguments) {
            if (argument == u"ARCHIVE")
                argument = path;
            else if (argument.endsWith(u".txt"))
                argument = file(argument);
        }
        // Filling comes after the archive and inputs exist, because making them on a full disk
        // would fail before the command is even run.
        QVERIFY(disk.fillFiles(freeFiles));

        const CliRun run = cli(arguments);
        // Exit code 1 with an empty stdout shows that no success line was printed ahead of the
        // failed save.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(u"Cannot save"_s), qPrintable(run.err));

        // The disk is emptied so that info can run; "Records: 0" shows the failed command left the
        // saved archive as it was and still readable.
        disk.empty();
        QVERIFY(cli({u"info"_s, path}).out.contains(u"Records:      0\n"_s));
    }

    // A batch names every file it left out, and counts in good English.
    void batchNamesWhatItLeftOut()
    {
        const QString path = newArchive(m_dir.filePath(u"Batch.vlrdoc"_s));
        QVERIFY(!path.isEmpty());
        const QString missing = m_dir.filePath(u"missing.txt"_s);
        // The missing path is never created, so one of the two inputs fails, and the whole run
        // exits 1 even though the other file was archived.
        CliRun run = cli({u"import"_s, path, file(u"c.txt"_s), missing});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(u"Archived 1 of 2 files"_s), qPrintable(run.out));
        QVERIFY2(run.err.contains(u"Not archived: %1: "_s.arg(missing)), qPrintable(run.err));

        // A folder with a single file takes the other path: exit 0, a new group named after the
        // folder, and "1 file" in the singular.
        const QString folder = m_dir.filePath(u"Einzeln"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + u"/d.txt"_s, "d"));
        run = cli({u"import"_s, path, folder});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(u"Archived 1 file into the new group Einzeln"_s), qPrintable(run.out));
    }

    // Options that a command cannot apply are refused, not ignored.
    void optionsThatDoNotApplyAreRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("message");

        QTest::newRow("title on a batch") << QStringList{u"--title"_s, u"T"_s} << false << u"--title"_s;
        QTest::newRow("title on a folder") << QStringList{u"--title"_s, u"T"_s} << true << u"--title"_s;
        QTest::newRow("slip on a batch without numbering")
            << QStringList{u"--slip"_s, u"5"_s} << false << u"--slip"_s;
        QTest::newRow("slip on a batch that is no number")
            << QStringList{u"--slip"_s, u"RE-5"_s} << false << u"--slip"_s;
    }

    void optionsThatDoNotApplyAreRefused()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, folder);
        QFETCH(QString, message);
        // The data tag goes into the archive name, so each row starts from an empty archive.
        const QString archive = newArchive(
            m_dir.filePath(u"Options %1.vlrdoc"_s.arg(QString::fromLatin1(QTest::currentDataTag()))));
        QVERIFY(!archive.isEmpty());
        QStringList arguments{u"import"_s, archive};
        if (folder) {
            // The same input folder is reused by every folder row; mkpath succeeds when it already
            // exists, and writeFile overwrites e.txt.
            const QString input = m_dir.filePath(u"Ordner"_s);
            QVERIFY(QDir().mkpath(input));
            QVERIFY(writeFile(input + u"/e.txt"_s, "e"));
            arguments << input;
        } else {
            arguments << file(u"e.txt"_s) << file(u"f.txt"_s);
        }
        // Exit code 2 marks a refused option, unlike the 1 used for failed work; the zero record
        // count shows the refusal came before anything was imported.
        const CliRun run = cli(arguments + options);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(cli({u"info"_s, archive}).out.contains(u"Records:      0\n"_s));
    }

    // A file name that is not valid UTF-8 names its file on the command line as well.
    void undecodableNameIsArchived()
    {
        const QString path = newArchive(m_dir.filePath(u"Latin1.vlrdoc"_s));
        QVERIFY(!path.isEmpty());
        // The shell hands the bytes over unchanged; QProcess would pass them through UTF-8.
        QProcess shell;
        shell.setWorkingDirectory(m_dir.path());
        // The script gets the CLI as $0 and the archive as $1; printf turns the octal escape into
        // a single byte, and exec keeps the CLI's exit code as the shell's.
        shell.start(u"sh"_s, {u"-c"_s,
                              u"name=$(printf 'Caf\\351.txt') && printf Inhalt > \"$name\" && "
                              u"exec \"$0\" import \"$1\" \"$name\""_s,
                              QStringLiteral(VELLORA_CLI), path});
        QVERIFY(shell.waitForFinished(60000));
        const QString out = QString::fromUtf8(shell.readAllStandardOutput());
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        QVERIFY2(out.startsWith(u"Archived "_s), qPrintable(out));
        // ls prints the undecodable byte as the replacement character U+FFFD.
        QVERIFY(cli({u"ls"_s, path}).out.contains(u"Caf\uFFFD"_s));
    }

    // An archive package is refused as a folder to import, even the archive itself.
    void packageIsNoFolderToImport()
    {
        const QString path = newArchive(m_dir.filePath(u"Self.vlrdoc"_s));
        QVERIFY(!path.isEmpty());
        // The archive is passed as its own input; exit 1 and the unchanged group count of 1 show
        // nothing was added.
        const CliRun run = cli({u"import"_s, path, path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"File format not supported."_s), qPrintable(run.err));
        QVERIFY(cli({u"info"_s, path}).out.contains(u"Groups:       1\n"_s));
    }
};

QTEST_GUILESS_MAIN(TestCliFaults)
#include "tst_clifaults.moc"
