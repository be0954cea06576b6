// A save that meets a failing disk reports it and leaves the package as it was: system calls made
// to fail (strace fault injection), a full disk (small tmpfs), a read-only package (read-only
// mount, unprivileged user); and the order in which a save makes its writes durable, read from
// a trace of its system calls.

#include "disksnapshot.h"
#include "driverrun.h"
#include "saveinvariant.h"
#include "standinpackage.h"

#include "package/store/temporaryname.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using storetest::InvariantReport;

namespace {

// Takes the system's own text for the error number, the wording the driver's messages are expected
// to contain.
QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Joins the problems with a newline and two spaces, so each problem appears as an indented line
// under the heading in front of it.
QString describe(const InvariantReport &report)
{
    return report.problems.join(u"\n  "_s);
}

// Names of an unfinished save in the package or beside it.
QStringList leftoversOf(const QString &packagePath)
{
    // Looks only at the folder that holds the package and at the package's top level, not at
    // anything deeper, and keeps the names that vellora::package::isTemporaryName accepts.
    QStringList found;
    for (const QString &folder : QStringList{QFileInfo(packagePath).path(), packagePath}) {
        for (const QString &name :
             QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (vellora::package::isTemporaryName(name))
                found.append(name);
        }
    }
    return found;
}

// Merges stdout and stderr into `output`, which is filled even when the program fails; success
// needs the program to finish within 30 s, exit normally and return 0.
bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(30'000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return ok;
}

// Fills the file system of `folder` up to `freePages` free pages: with file data, or, when
// `fillInodes`, with empty files until no inode is left but `freePages` of them.
bool fillUp(const QString &folder, qint64 freePages, bool fillInodes)
{
    // Creates empty files until open fails for any reason, then deletes the last `freePages` of
    // them; with freePages 1, exactly one inode is free again.
    if (fillInodes) {
        QStringList made;
        for (int i = 0;; ++i) {
            const QString path = folder + u"/inode-"_s + QString::number(i);
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0)
                break;
            ::close(fd);
            made.append(path);
        }
        for (qint64 i = 0; i < freePages && !made.isEmpty(); ++i) {
            if (!QFile::remove(made.takeLast()))
                return false;
        }
        return true;
    }
    // One file takes all the data, written in 64 KiB chunks until write returns 0 or fails.
    const int fd =
        ::open(QFile::encodeName(folder + u"/filler"_s).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    const QByteArray chunk(64 * 1024, 'f');
    qint64 size = 0;
    for (;;) {
        const ssize_t written = ::write(fd, chunk.constData(), static_cast<size_t>(chunk.size()));
        if (written <= 0)
            break;
        size += written;
    }
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    // Rounds the written size up to whole pages and truncates the file so that `freePages` pages
    // come free; with 4096-byte pages, 1 MiB written gives 256 pages, and freePages 2 truncates to
    // 254 × 4096 bytes.
    const qint64 pages = (size + page - 1) / page;
    // ENOSPC proves that the loop stopped because the disk was full and not because of some other
    // error.
    const bool ok = errno == ENOSPC && pages >= freePages && ::ftruncate(fd, (pages - freePages) * page) == 0;
    ::close(fd);
    return ok;
}

// One system call of a traced save: the paths of its descriptors, its quoted strings, its result.
struct TracedCall
{
    QString name;
    QStringList paths;
    QStringList strings;
    QString result;
};

QList<TracedCall> readTrace(const QString &traceFile)
{
    // Lines begin with a process id because of -f; lines that do not end in "= result", such as
    // unfinished or resumed calls, do not match and are skipped.
    static const QRegularExpression line(u"^\\d+\\s+(\\w+)\\((.*)\\)\\s+=\\s+(\\S+)"_s);
    static const QRegularExpression path(u"\\d+<([^>]*)>"_s);
    static const QRegularExpression string(u"\"((?:[^\"\\\\]|\\\\.)*)\""_s);
    QFile file(traceFile);
    QList<TracedCall> calls;
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray &bytes : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(bytes));
        if (!match.hasMatch())
            continue;
        TracedCall call{match.captured(1), {}, {}, match.captured(3)};
        for (const QRegularExpressionMatch &m : path.globalMatch(match.captured(2)))
            call.paths.append(m.captured(1));
        for (const QRegularExpressionMatch &m : string.globalMatch(match.captured(2)))
            call.strings.append(m.captured(1));
        calls.append(call);
    }
    return calls;
}

// Index of the first successful fsync on the descriptor of `path` after `from`; -1 if none.
qsizetype fsyncOf(const QList<TracedCall> &calls, const QString &path, qsizetype from = 0)
{
    for (qsizetype i = from; i < calls.size(); ++i) {
        if (calls[i].name == u"fsync" && calls[i].result == u"0" && calls[i].paths == QStringList{path})
            return i;
    }
    return -1;
}

bool isFlush(const TracedCall &call)
{
    return call.name == u"fsync" || call.name == u"fdatasync" || call.name == u"syncfs";
}

// Whether `path` was made durable after the last call that wrote to it or made or removed a name
// in it, and before the call `until`: by an fsync of its own, or by a syncfs, which flushes
// everything written on the file system before it.
bool flushedBefore(const QList<TracedCall> &calls, const QString &path, qsizetype until)
{
    qsizetype lastChange = -1;
    for (qsizetype i = 0; i < until; ++i) {
        if (!isFlush(calls[i]) && calls[i].paths.contains(path))
            lastChange = i;
    }
    for (qsizetype i = lastChange + 1; i < until; ++i) {
        const TracedCall &call = calls[i];
        if (call.result == u"0" &&
            ((call.name == u"fsync" && call.paths == QStringList{path}) || call.name == u"syncfs"))
            return true;
    }
    return false;
}

// Index of the successful rename that gave something the name `newName`; -1 if none.
qsizetype renameTo(const QList<TracedCall> &calls, const QString &newName, QString *oldName)
{
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const TracedCall &call = calls[i];
        if (call.name.startsWith(u"rename") && call.result == u"0" && call.strings.size() == 2 &&
            call.strings[1] == newName) {
            *oldName = call.strings[0];
            return i;
        }
    }
    return -1;
}

} // namespace

// Runs the save driver against faults injected by strace, a nearly full tmpfs, a read-only bind
// mount or an unprivileged user, and reads strace traces to check the order in which writes are
// made durable.
class TestSaveFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void failingSystemCalls_data();
    void failingSystemCalls();
    void fullDisk_data();
    void fullDisk();
    void readOnlyPackage_data();
    void readOnlyPackage();
    void durabilityOrder_data();
    void durabilityOrder();

private:
    QString freshFolder();
    QString preparedPackage(const storetest::Scenario &scenario);

    QTemporaryDir m_dir{storetest::scratchFolderTemplate(u"tst_savefaults"_s)};
    int m_case = 0;
    // Scenario name, then system call name, then its number of invocations in an undisturbed save;
    // filled by initTestCase and used by failingSystemCalls.
    QMap<QString, QMap<QString, int>> m_counts;
};

void TestSaveFaults::initTestCase()
{
    QVERIFY2(!storetest::straceProgram().isEmpty(), "strace is needed (Debian package strace)");
    QVERIFY(m_dir.isValid());
    // The unprivileged user must reach the packages.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther |
                                                    QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    for (const QString &name : {u"update"_s, u"create"_s}) {
        QString error;
        const QMap<QString, int> counts = storetest::countSystemCalls(
            {u"save"_s, name, preparedPackage(storetest::scenario(name))}, &error);
        QVERIFY2(!counts.isEmpty(), qPrintable(error));
        m_counts.insert(name, counts);
    }
}

QString TestSaveFaults::freshFolder()
{
    // Each call makes a new numbered folder, so packages, mount points and traces from different
    // rows never meet.
    const QString folder = m_dir.filePath(QString::number(++m_case));
    if (!QDir().mkpath(folder))
        qFatal("cannot create %s", qPrintable(folder));
    return folder;
}

QString TestSaveFaults::preparedPackage(const storetest::Scenario &scenario)
{
    const QString path = freshFolder() + u"/Archive.vlrdoc"_s;
    if (!storetest::writePackageBefore(path, scenario))
        qFatal("cannot prepare %s", qPrintable(path));
    return path;
}

void TestSaveFaults::failingSystemCalls_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("systemCall");
    QTest::addColumn<QString>("errorName");
    QTest::addColumn<int>("error");

    // Each pair of system call and errno name becomes one row for each scenario; the errno value
    // is kept for matching the driver's message.
    const QList<std::tuple<QString, QString, int>> faults{
        {u"openat"_s, u"EIO"_s, EIO},      {u"openat2"_s, u"EIO"_s, EIO},
        {u"openat2"_s, u"EROFS"_s, EROFS}, {u"write"_s, u"EIO"_s, EIO},
        {u"write"_s, u"ENOSPC"_s, ENOSPC}, {u"fsync"_s, u"EIO"_s, EIO},
        {u"fdatasync"_s, u"EIO"_s, EIO},   {u"renameat"_s, u"EIO"_s, EIO},
        {u"renameat2"_s, u"EIO"_s, EIO},   {u"renameat2"_s, u"EXDEV"_s, EXDEV},
        {u"mkdir"_s, u"EROFS"_s, EROFS},   {u"mkdirat"_s, u"ENOSPC"_s, ENOSPC},
        {u"unlinkat"_s, u"EIO"_s, EIO},    {u"syncfs"_s, u"EIO"_s, EIO},
        {u"flock"_s, u"ENOLCK"_s, ENOLCK},
    };
    for (const QString &scenario : {u"update"_s, u"create"_s}) {
        for (const auto &[systemCall, errorName, error] : faults) {
            QTest::addRow("%s, %s %s", qPrintable(scenario), qPrintable(systemCall), qPrintable(errorName))
                << scenario << systemCall << errorName << error;
        }
    }
}

// Each invocation in turn fails. The save either succeeds (the call was not one it depends on)
// or reports the step and the cause and cleans up after itself; either way the package holds.
void TestSaveFaults::failingSystemCalls()
{
    QFETCH(QString, scenario);
    QFETCH(QString, systemCall);
    QFETCH(QString, errorName);
    QFETCH(int, error);
    const storetest::Scenario save = storetest::scenario(scenario);
    const int calls = m_counts.value(scenario).value(systemCall);
    if (calls == 0)
        QSKIP("the save makes no such call");

    int reported = 0;
    int sanitizerProbes = 0;
    for (int n = 1; n <= calls; ++n) {
        const QString path = preparedPackage(save);
        // error=NAME makes the nth invocation return that error instead of running, so the save
        // meets each failing invocation once.
        const storetest::DriverRun run = storetest::runDriver(
            {u"save"_s, scenario, path}, {u"-f"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s,
                                          u"inject=%1:error=%2:when=%3"_s.arg(systemCall, errorName).arg(n)});
        const QString where = u"%1 failing at call %2: "_s.arg(errorName).arg(n);
        const QString message = QString::fromUtf8(run.err).trimmed();
        // An injected error must not crash the driver; a kill here would mean that the error was
        // not handled.
        QVERIFY2(run.started && !run.killed, qPrintable(where + message));
        QVERIFY2(!message.contains(u"ERROR: AddressSanitizer"_s) && !message.contains(u"runtime error"_s),
                 qPrintable(where + message));
        // Taken from the disk exactly as the failed save left it, before anything else looks at
        // the package.
        const QStringList leftovers = leftoversOf(path);
        const InvariantReport report = storetest::checkSaveInvariant(path, save);
        QVERIFY2(report.problems.isEmpty(), qPrintable(where + describe(report)));
        if (message.contains(u"SanitizerTool: CHECK failed"_s)) {
            // The call hit the sanitizers' own probing, which checks its result and stops the
            // driver, before or after the save; only the invariant above is ours to hold.
            ++sanitizerProbes;
        } else if (run.exitCode == 0) {
            // Exit 0 means the save claims success, so the package must hold the new version.
            QVERIFY2(report.version == InvariantReport::Version::After,
                     qPrintable(where + u"saved, yet old"_s));
        } else if (run.exitCode == storetest::FailedExitCode) {
            ++reported;
            // A reported failure names its step ("Could not …") and includes the system's text for
            // the injected error.
            QVERIFY2(message.startsWith(u"Could not"_s) && message.contains(errorText(error)),
                     qPrintable(where + message));
            // Failing is no excuse for leaving temporaries in the package or beside it.
            QVERIFY2(leftovers.isEmpty(), qPrintable(where + u"left "_s + leftovers.join(u", "_s)));
            // Only a failure to make the new database durable comes after it took its place.
            if (report.version == InvariantReport::Version::After)
                QVERIFY2(message.contains(u"flush the"_s), qPrintable(where + message));
        } else {
            // The driver could not start: the loader failed to open a library.
            QVERIFY2(report.version != InvariantReport::Version::After, qPrintable(where + message));
        }
        QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
    }
    qInfo("%d failing calls, %d failed the save with a message, %d hit the sanitizers", calls, reported,
          sanitizerProbes);
}

void TestSaveFaults::fullDisk_data()
{
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("inodes");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("shortWrite");

    // A record takes two pages (its entry and its preview), the new database thirteen.
    QTest::newRow("no space at all") << qint64(0) << false << u"Could not write the record folder"_s << false;
    QTest::newRow("space for one record")
        << qint64(2) << false << u"Could not write the record folder"_s << false;
    QTest::newRow("space for the records, none for the database")
        << qint64(6) << false << u"Could not write the database file"_s << false;
    // The records take 6 of the 10 free pages, which leaves 4 of the database's 13, so write()
    // takes only part of the database.
    QTest::newRow("space for part of the database")
        << qint64(10) << false << u"Could not write the database file"_s << true;
    QTest::newRow("no inode for a new record folder")
        << qint64(0) << true << u"Could not write the record folder"_s << false;
    QTest::newRow("an inode for the folder, none for its files")
        << qint64(1) << true << u"Could not write the record folder"_s << false;
}

void TestSaveFaults::fullDisk()
{
    QFETCH(qint64, free);
    QFETCH(bool, inodes);
    QFETCH(QString, step);
    QFETCH(bool, shortWrite);
    const storetest::Scenario save = storetest::scenario(u"update"_s);
    const QString mountPoint = freshFolder();
    QString output;
    // 1 MiB and 200 inodes keep filling the disk quick; mounting needs root, so the row is skipped
    // otherwise.
    if (!run(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=1m,nr_inodes=200"_s, u"tmpfs"_s, mountPoint},
             &output))
        QSKIP(qPrintable(u"a small tmpfs cannot be mounted here (needs root): "_s + output.trimmed()));
    // The guard unmounts on every way out of this function, including a failing QVERIFY further
    // down.
    const auto unmount = qScopeGuard([&] { QVERIFY(run(u"umount"_s, {mountPoint})); });
    const QString path = mountPoint + u"/Archive.vlrdoc"_s;
    QVERIFY(storetest::writePackageBefore(path, save));
    // The package is written before the disk fills, so only the save's new data meets the full
    // disk.
    QVERIFY(fillUp(mountPoint, free, inodes));
    const QMap<QString, QByteArray> before = storetest::snapshot(path);

    QTemporaryFile trace;
    QVERIFY(trace.open());
    // Only write calls are traced, into a temporary file, so the database's short write can be
    // found afterwards.
    const storetest::DriverRun saving = storetest::runDriver(
        {u"save"_s, u"update"_s, path}, {u"-f"_s, u"-e"_s, u"trace=write"_s, u"-o"_s, trace.fileName()});
    const QString message = QString::fromUtf8(saving.err).trimmed();
    QCOMPARE(saving.exitCode, storetest::FailedExitCode);
    // The message starts with the step expected for this row and ends with the text for ENOSPC.
    QVERIFY2(message.startsWith(step) && message.endsWith(errorText(ENOSPC)), qPrintable(message));
    QCOMPARE(storetest::snapshot(path), before);
    const InvariantReport report = storetest::checkSaveInvariant(path, save);
    QVERIFY2(report.problems.isEmpty(), qPrintable(describe(report)));
    QCOMPARE(report.version, InvariantReport::Version::Before);

    // The case that a save must not take for success: write() took part of the database.
    static const QRegularExpression shortDatabaseWrite(
        u"write\\(\\d+, \"stand-in database.*, (\\d+)\\) = (\\d+)$"_s, QRegularExpression::MultilineOption);
    bool sawShortWrite = false;
    for (const QRegularExpressionMatch &m :
         shortDatabaseWrite.globalMatch(QString::fromUtf8(trace.readAll())))
        sawShortWrite = sawShortWrite || (m.captured(2).toLongLong() > 0 && m.captured(2) != m.captured(1));
    QCOMPARE(sawShortWrite, shortWrite);
}

void TestSaveFaults::readOnlyPackage_data()
{
    QTest::addColumn<bool>("mountReadOnly");
    QTest::addColumn<QString>("cause");

    QTest::newRow("read-only bind mount") << true << errorText(EROFS);
    QTest::newRow("unprivileged user") << false << errorText(EACCES);
}

// The package opens, leftovers and all; a save fails with the cause; nothing on disk changes.
void TestSaveFaults::readOnlyPackage()
{
    QFETCH(bool, mountReadOnly);
    QFETCH(QString, cause);
    const storetest::Scenario save = storetest::scenario(u"update"_s);
    const QString folder = freshFolder();
    // Lets others read and enter the folder, so the user with id 65534 can reach the package.
    QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(storetest::writePackageBefore(folder + u"/Archive.vlrdoc"_s, save));
    // Leftovers of an unfinished save, a temporary folder and a half-written database, sit inside
    // the package; reading must work around them and the failing save must not touch them.
    QVERIFY(QDir().mkpath(folder + u"/Archive.vlrdoc/.tmp-0123456789abcdef-N1-0C4E"_s));
    QFile leftover(folder + u"/Archive.vlrdoc/.tmp-89abcdef01234567-Vellora.vlrdb"_s);
    QVERIFY(leftover.open(QIODevice::WriteOnly) && leftover.write("half") == 4);
    leftover.close();

    QString path = folder + u"/Archive.vlrdoc"_s;
    QStringList asUser;
    // Stays empty unless a bind mount was made, so unmounting happens only when there is something
    // to unmount.
    std::optional<QScopeGuard<std::function<void()>>> unmount;
    if (mountReadOnly) {
        const QString mountPoint = freshFolder();
        QString output;
        if (!run(u"mount"_s, {u"--bind"_s, folder, mountPoint}, &output))
            QSKIP(qPrintable(u"a bind mount cannot be made here (needs root): "_s + output.trimmed()));
        unmount.emplace([mountPoint] { QVERIFY(run(u"umount"_s, {mountPoint})); });
        // The bind mount is made first and then remounted read-only, so writes through mountPoint
        // fail with EROFS while `folder` stays writable.
        QVERIFY(run(u"mount"_s, {u"-o"_s, u"remount,ro,bind"_s, mountPoint}, &output));
        path = mountPoint + u"/Archive.vlrdoc"_s;
    } else {
        const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
        QVERIFY2(!setpriv.isEmpty(), "setpriv is needed (Debian package util-linux)");
        // runDriver runs the driver under setpriv as user and group 65534 with no supplementary
        // groups, so writes fail with EACCES.
        asUser = {setpriv, u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s};
    }
    // Taken from the real folder, which also backs the read-only mount, so any write through
    // either path would show.
    const QMap<QString, QByteArray> before = storetest::snapshot(folder);

    const storetest::DriverRun reading = storetest::runDriver({u"read"_s, path}, {}, asUser);
    QVERIFY2(reading.exitCode == 0, reading.err.constData());
    // The read prints one record per line and must list exactly the records that were there before
    // the save.
    QCOMPARE(QString::fromUtf8(reading.out).split(u'\n', Qt::SkipEmptyParts), save.recordsBefore);

    const storetest::DriverRun saving = storetest::runDriver({u"save"_s, u"update"_s, path}, {}, asUser);
    const QString message = QString::fromUtf8(saving.err).trimmed();
    QCOMPARE(saving.exitCode, storetest::FailedExitCode);
    QVERIFY2(message.startsWith(u"Could not"_s) && message.contains(cause), qPrintable(message));
    QCOMPARE(storetest::snapshot(folder), before);
}

void TestSaveFaults::durabilityOrder_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("into an existing package") << u"update"_s;
    QTest::newRow("first save of a package") << u"create"_s;
}

// What power loss could undo is whatever was not flushed: every new file and folder must be on
// disk before the name that makes them count (the database's, or the new package's), and that
// name must be flushed itself before anything old is removed. A file or folder counts as flushed
// by its own fsync or by a syncfs, either after its last change.
void TestSaveFaults::durabilityOrder()
{
    QFETCH(QString, scenario);
    const storetest::Scenario save = storetest::scenario(scenario);
    const QString path = preparedPackage(save);
    // Resolved, because strace -y prints resolved descriptor paths and the checks compare against
    // them.
    const QString parent = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    const QString package = parent + u"/Archive.vlrdoc"_s;
    QTemporaryFile traceFile;
    QVERIFY(traceFile.open());
    // -y annotates each descriptor with its path; the traced calls are those that open, write,
    // flush, rename, remove or create, which are enough to order the writes against their flushes.
    const storetest::DriverRun saving = storetest::runDriver(
        {u"save"_s, scenario, path}, {u"-f"_s, u"-y"_s, u"-e"_s,
                                      u"trace=openat,openat2,write,fsync,fdatasync,syncfs,rename,renameat,"
                                      u"renameat2,unlinkat,mkdir,mkdirat,"
                                      u"linkat"_s,
                                      u"-o"_s, traceFile.fileName()});
    QVERIFY2(saving.exitCode == 0, saving.err.constData());
    const QList<TracedCall> calls = readTrace(traceFile.fileName());

    QString oldName;
    // A first save builds the package under another name and renames it to Archive.vlrdoc; that
    // rename is the commit.
    if (save.createsPackage()) {
        const qsizetype commit = renameTo(calls, u"Archive.vlrdoc"_s, &oldName);
        QVERIFY2(commit >= 0, "the new package was not renamed into place");
        const QString built = parent + u'/' + oldName;
        // The built folder, its Files folder, its database, and each record folder and each of its
        // files must all be durable before the rename gives them the package's name.
        QStringList mustBeFlushed{built, built + u"/Files"_s, built + u"/Vellora.vlrdb"_s};
        for (const QString &record : save.recordsAfter) {
            mustBeFlushed.append(built + u"/Files/"_s + record);
            for (const QString &file : storetest::recordFiles(record).keys())
                mustBeFlushed.append(built + u"/Files/"_s + record + u'/' + file);
        }
        for (const QString &flushed : mustBeFlushed)
            QVERIFY2(flushedBefore(calls, flushed, commit),
                     qPrintable(flushed + u" was not flushed before the rename"_s));
        // The rename changes the parent folder, which needs its own fsync afterwards for the new
        // name to survive power loss.
        QVERIFY2(fsyncOf(calls, parent, commit) > commit,
                 "the folder holding the package was not flushed after");
        return;
    }

    const qsizetype commit = renameTo(calls, u"Vellora.vlrdb"_s, &oldName);
    QVERIFY2(commit >= 0, "the database was not renamed into place");
    // The new database is written under a temporary name in the package and must be flushed before
    // the rename makes it the package's database.
    const qsizetype databaseFlushed = fsyncOf(calls, package + u'/' + oldName);
    QVERIFY2(databaseFlushed >= 0 && databaseFlushed < commit,
             "the new database was not flushed before its rename");
    qsizetype lastRecordPlaced = -1;
    // Only records new in this save are placed; those that were already there stay untouched.
    for (const QString &record : save.recordsAfter) {
        if (save.recordsBefore.contains(record))
            continue;
        const qsizetype placed = renameTo(calls, record, &oldName);
        QVERIFY2(placed >= 0 && placed < commit,
                 qPrintable(record + u" was not placed before the database"_s));
        // The rename's second descriptor is the destination folder, which must be the package's
        // Files folder.
        QCOMPARE(calls[placed].paths.value(1), package + u"/Files"_s);
        lastRecordPlaced = qMax(lastRecordPlaced, placed);
        // Written where it was renamed from.
        const QString written = calls[placed].paths.value(0) + u'/' + oldName;
        QStringList mustBeFlushed{written};
        for (const QString &file : storetest::recordFiles(record).keys())
            mustBeFlushed.append(written + u'/' + file);
        for (const QString &flushed : mustBeFlushed)
            QVERIFY2(flushedBefore(calls, flushed, placed),
                     qPrintable(flushed + u" was not flushed before its rename"_s));
    }
    // Files changes with each placed record, so it must be flushed after the last placement and
    // before the database commits to them.
    const qsizetype filesFlushed = fsyncOf(calls, package + u"/Files"_s, lastRecordPlaced);
    QVERIFY2(filesFlushed > lastRecordPlaced && filesFlushed < commit,
             "\"Files\" was not flushed between placing the records and the database");
    // The database's rename changes the package folder, which must then be flushed so the commit
    // survives.
    const qsizetype packageFlushed = fsyncOf(calls, package, commit);
    QVERIFY2(packageFlushed > commit, "the package folder was not flushed after the database's rename");
    for (const QString &record : save.recordsBefore) {
        if (save.recordsAfter.contains(record))
            continue;
        qsizetype removed = -1;
        // The first rename away from the record's name marks its removal, and it must come only
        // after the commit was made durable.
        for (qsizetype i = 0; i < calls.size() && removed < 0; ++i) {
            if (calls[i].name.startsWith(u"rename") && calls[i].strings.value(0) == record)
                removed = i;
        }
        QVERIFY2(removed > packageFlushed,
                 qPrintable(record + u" was not removed after the new database counted"_s));
    }
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
