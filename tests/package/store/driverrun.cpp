/*
 * Runs the save driver program as a child process, optionally behind a prefix command and under
 * strace, and collects its start state, exit and output. The driver runs with leak detection
 * turned off. countSystemCalls runs the driver under strace -f -c, writes the summary table to a
 * temporary file, and parses it into a map from system call name to call count. savingSystemCalls
 * names the calls that tests treat as touching the disk.
 */
#include "driverrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace storetest {

namespace {

// A run that lasts longer than 60 seconds is killed.
constexpr int DriverTimeoutMs = 60'000;

} // namespace

QProcessEnvironment driverEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LeakSanitizer cannot stop the world under a tracer and would fail every traced run.
    const QString asan = environment.value(u"ASAN_OPTIONS"_s);
    environment.insert(u"ASAN_OPTIONS"_s, asan.isEmpty() ? u"detect_leaks=0"_s : asan + u":detect_leaks=0"_s);
    return environment;
}

QString driverProgram()
{
    // The driver's path comes from the VELLORA_STORE_SAVEDRIVER macro.
    return QString::fromUtf8(VELLORA_STORE_SAVEDRIVER);
}

QString straceProgram()
{
    // Empty when strace is not on the search path.
    return QStandardPaths::findExecutable(u"strace"_s);
}

// The command is the prefix, then strace and its options if any are given, then the driver and its
// arguments. The first word becomes the program; with options {-f, -c, -o, file} and no prefix,
// that is strace with the driver as an argument.
DriverRun runDriver(const QStringList &arguments, const QStringList &straceOptions, const QStringList &prefix)
{
    QStringList command = prefix;
    if (!straceOptions.isEmpty())
        command << straceProgram() << straceOptions;
    command << driverProgram() << arguments;

    QProcess process;
    process.setProcessEnvironment(driverEnvironment());
    process.setProgram(command.takeFirst());
    process.setArguments(command);
    process.start();
    DriverRun run;
    run.started = process.waitForStarted();
    if (!run.started)
        return run;
    // After a kill, waiting again lets the exit status settle, so the run reports killed as a
    // CrashExit.
    if (!process.waitForFinished(DriverTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    run.killed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString scratchFolderTemplate(const QString &testName)
{
    // Prefers /dev/shm when it is a writable folder, otherwise the temp folder. XXXXXX is the
    // placeholder that QTemporaryDir replaces.
    const QFileInfo memory(u"/dev/shm"_s);
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return base + u'/' + testName + u"-XXXXXX"_s;
}

QMap<QString, int> countSystemCalls(const QStringList &arguments, QString *errorString)
{
    QTemporaryFile summary;
    if (!summary.open()) {
        *errorString = summary.errorString();
        return {};
    }
    const DriverRun run = runDriver(arguments, {u"-f"_s, u"-c"_s, u"-o"_s, summary.fileName()});
    if (!run.started || run.killed || run.exitCode != 0) {
        *errorString = u"the counting run failed: "_s + QString::fromUtf8(run.err);
        return {};
    }
    // Lines of the table: % time, seconds, usecs/call, calls, [errors,] syscall.
    QMap<QString, int> counts;
    // The calls column is columns[3] whether or not the errors column is present, and the name is
    // always last. For example, "12.50 0.000010 2 5 openat" gives openat → 5. The header and
    // dashed lines fail the size or number test, and the "total" row is skipped.
    for (const QByteArray &line : summary.readAll().split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        bool isNumber = false;
        const int calls = columns.size() >= 5 ? columns[3].toInt(&isNumber) : 0;
        if (isNumber && columns.last() != "total")
            counts.insert(QString::fromUtf8(columns.last()), calls);
    }
    return counts;
}

// Calls that open, write, sync, rename, unlink, link, or make and remove folders.
QStringList savingSystemCalls()
{
    return {u"openat"_s,   u"openat2"_s, u"write"_s,   u"pwrite64"_s, u"fdatasync"_s,
            u"fsync"_s,    u"syncfs"_s,  u"rename"_s,  u"renameat"_s, u"renameat2"_s,
            u"unlinkat"_s, u"mkdir"_s,   u"mkdirat"_s, u"rmdir"_s,    u"linkat"_s};
}

} // namespace storetest
