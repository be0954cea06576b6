// A save killed at any moment leaves the package as it was or as the save meant it to be, and
// the next save finishes the work: killed at every invocation of every system call that changes
// the disk (strace fault injection), and at random moments.

#include "driverrun.h"
#include "saveinvariant.h"
#include "standinpackage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace Qt::StringLiterals;
using storetest::InvariantReport;

namespace {

// Full runs kill at least this often; CI, which runs the whole suite on two cores, fewer times.
constexpr int RandomKillRounds = 200;
constexpr int RandomKillRoundsInCi = 60;

// VELLORA_KILL_ROUNDS wins whenever it parses as an integer, including 0, which makes
// killAtRandomMoments run no rounds; otherwise the CI variable picks 60 rounds and its absence
// picks 200.
int randomKillRounds()
{
    bool isNumber = false;
    const int rounds = qEnvironmentVariableIntValue("VELLORA_KILL_ROUNDS", &isNumber);
    if (isNumber)
        return rounds;
    return qEnvironmentVariableIsSet("CI") ? RandomKillRoundsInCi : RandomKillRounds;
}

// Joins the problems with a newline and two spaces, so after a heading that ends in "\n  " each
// problem sits on its own indented line.
QString describe(const InvariantReport &report)
{
    return report.problems.join(u"\n  "_s);
}

} // namespace

// Runs the save driver and kills it with SIGKILL, either through strace at a chosen invocation of
// a chosen system call or after a random delay, then checks what is on disk and saves again to see
// it recover.
class TestSaveCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killAtEverySystemCall_data();
    void killAtEverySystemCall();
    void killAtRandomMoments();

private:
    // A fresh folder holding the package as it is before the scenario's save.
    QString preparedPackage(const storetest::Scenario &scenario);
    void checkRecovery(const QString &packagePath, const storetest::Scenario &scenario);

    // Each prepared package gets its own numbered subfolder in here, so no run sees another run's
    // leftovers.
    QTemporaryDir m_dir{storetest::scratchFolderTemplate(u"tst_savecrash"_s)};
    int m_case = 0;
    // Scenario name, then system call name, then how many times an undisturbed save makes that
    // call; filled by initTestCase and read by killAtEverySystemCall to know how many invocations
    // to kill at.
    QMap<QString, QMap<QString, int>> m_counts;
};

// Counts each scenario's system calls once, on a package of its own; if strace is missing or
// counting fails, the whole test stops, because the per-call rows depend on these counts.
void TestSaveCrash::initTestCase()
{
    QVERIFY2(!storetest::straceProgram().isEmpty(), "strace is needed (Debian package strace)");
    QVERIFY(m_dir.isValid());
    for (const QString &name : {u"update"_s, u"create"_s}) {
        const storetest::Scenario scenario = storetest::scenario(name);
        QString error;
        const QMap<QString, int> counts =
            storetest::countSystemCalls({u"save"_s, name, preparedPackage(scenario)}, &error);
        QVERIFY2(!counts.isEmpty(), qPrintable(error));
        m_counts.insert(name, counts);
    }
}

QString TestSaveCrash::preparedPackage(const storetest::Scenario &scenario)
{
    const QString folder = m_dir.filePath(QString::number(++m_case));
    const QString path = folder + u"/Archive.vlrdoc"_s;
    // qFatal aborts the run here, because no later step can work without a package.
    if (!QDir().mkpath(folder) || !storetest::writePackageBefore(path, scenario))
        qFatal("cannot prepare %s", qPrintable(path));
    return path;
}

// Whatever the kill left, saving again succeeds and leaves the new package, with no leftovers in
// the package or beside it: reading leaves them on disk, and the save removes them.
void TestSaveCrash::checkRecovery(const QString &packagePath, const storetest::Scenario &scenario)
{
    // Saves again with no strace and no kill, which is the recovery being tested.
    const storetest::DriverRun again = storetest::runDriver({u"save"_s, scenario.name, packagePath});
    QVERIFY2(!again.killed && again.exitCode == 0, again.err.constData());
    const InvariantReport report = storetest::checkSaveInvariant(packagePath, scenario);
    QVERIFY2(report.problems.isEmpty(), qPrintable(u"after saving again:\n  "_s + describe(report)));
    QCOMPARE(report.version, InvariantReport::Version::After);
    const QString folder = QFileInfo(packagePath).path();
    // The folder beside the package may hold only the package itself: no temporary copy or
    // half-built package is left there.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"Archive.vlrdoc"_s});
    QCOMPARE(QDir(packagePath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({u"Files"_s, u"Vellora.vlrdb"_s}));
}

// One row per scenario and per system call that storetest::savingSystemCalls lists, so every call
// that changes the disk is tried in both scenarios.
void TestSaveCrash::killAtEverySystemCall_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("systemCall");
    for (const QString &scenario : {u"update"_s, u"create"_s}) {
        for (const QString &systemCall : storetest::savingSystemCalls())
            QTest::addRow("%s, %s", qPrintable(scenario), qPrintable(systemCall)) << scenario << systemCall;
    }
}

void TestSaveCrash::killAtEverySystemCall()
{
    QFETCH(QString, scenario);
    QFETCH(QString, systemCall);
    const storetest::Scenario save = storetest::scenario(scenario);
    const int calls = m_counts.value(scenario).value(systemCall);
    if (calls == 0)
        QSKIP("the save makes no such call");

    QMap<InvariantReport::Version, int> outcomes;
    // strace's when=n injects at the nth invocation only, so the loop kills once at each
    // invocation in turn; with 3 fsync calls counted, the rows kill at the first, the second and
    // the third.
    for (int n = 1; n <= calls; ++n) {
        const QString path = preparedPackage(save);
        // -f follows child processes and -o /dev/null throws the trace away; only the injected
        // SIGKILL matters here.
        const storetest::DriverRun run = storetest::runDriver(
            {u"save"_s, scenario, path}, {u"-f"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s,
                                          u"inject=%1:signal=SIGKILL:when=%2"_s.arg(systemCall).arg(n)});
        QVERIFY2(run.started, "strace did not start");
        // If the save was not killed, it made fewer calls than initTestCase counted, and this
        // round tested nothing.
        QVERIFY2(run.killed, qPrintable(u"call %1 of %2 did not kill the save: %3"_s.arg(n).arg(calls).arg(
                                 QString::fromUtf8(run.err))));
        const InvariantReport report = storetest::checkSaveInvariant(path, save);
        QVERIFY2(report.problems.isEmpty(),
                 qPrintable(u"killed at call %1:\n  "_s.arg(n) + describe(report)));
        ++outcomes[report.version];
        checkRecovery(path, save);
        // A failing QVERIFY inside checkRecovery returns only from checkRecovery, so the loop
        // checks for failure here to stop and report which kill it was recovering from.
        if (QTest::currentTestFailed()) {
            qWarning("while recovering from a kill at call %d", n);
            return;
        }
        QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
    }
    qInfo("%d kills: %d left no package, %d the old one, %d the new one", calls,
          outcomes.value(InvariantReport::Version::None), outcomes.value(InvariantReport::Version::Before),
          outcomes.value(InvariantReport::Version::After));
}

void TestSaveCrash::killAtRandomMoments()
{
    const int rounds = randomKillRounds();
    // The seed comes from VELLORA_KILL_SEED when that is set, and from the system generator
    // otherwise; it is printed so that a failing run can be replayed.
    const quint32 seed = qEnvironmentVariableIsSet("VELLORA_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VELLORA_KILL_SEED"))
                             : QRandomGenerator::system()->generate();
    qInfo("%d rounds, seed %u (VELLORA_KILL_ROUNDS, VELLORA_KILL_SEED replay them)", rounds, seed);
    QRandomGenerator random(seed);

    // Starts a save and answers once it is about to write.
    auto startSave = [](QProcess &process, const QString &scenario, const QString &path) {
        process.setProcessEnvironment(storetest::driverEnvironment());
        process.start(storetest::driverProgram(), {u"save"_s, scenario, path, u"--announce"_s});
        // With --announce, the driver's first output marks the start of its writing; this waits up
        // to 30 s for that, and returns false if the process did not start or printed nothing.
        return process.waitForStarted() && process.waitForReadyRead(30'000);
    };
    // The kills fall anywhere within the longest of a few measured saves.
    qint64 windowMicroseconds = 0;
    // The update scenario is measured twice; the window is the longest time from the announcement
    // to the driver's exit.
    for (const QString &scenario : {u"update"_s, u"create"_s, u"update"_s}) {
        QProcess process;
        QVERIFY(startSave(process, scenario, preparedPackage(storetest::scenario(scenario))));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(process.waitForFinished(30'000));
        QCOMPARE(process.exitCode(), 0);
        windowMicroseconds = qMax(windowMicroseconds, timer.nsecsElapsed() / 1000);
    }
    qInfo("kills fall within %lld microseconds of the start of a save", windowMicroseconds);

    int killedMidway = 0;
    QMap<InvariantReport::Version, int> outcomes;
    for (int round = 0; round < rounds; ++round) {
        const storetest::Scenario scenario = storetest::scenario(round % 2 == 0 ? u"update"_s : u"create"_s);
        const QString path = preparedPackage(scenario);
        QProcess process;
        QVERIFY(startSave(process, scenario.name, path));
        // bounded(window + 1) gives 0 to window inclusive, so with a window of 4000 µs the kill
        // lands anywhere from right after the announcement to the end of the longest measured
        // save.
        QThread::usleep(static_cast<unsigned long>(random.bounded(windowMicroseconds + 1)));
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished(30'000));
        // A kill that came after the driver had already exited leaves a normal exit, so only crash
        // exits count as kills that fell midway.
        if (process.exitStatus() == QProcess::CrashExit)
            ++killedMidway;
        const InvariantReport report = storetest::checkSaveInvariant(path, scenario);
        QVERIFY2(report.problems.isEmpty(),
                 qPrintable(u"round %1 (seed %2):\n  "_s.arg(round).arg(seed) + describe(report)));
        ++outcomes[report.version];
        checkRecovery(path, scenario);
        if (QTest::currentTestFailed()) {
            qWarning("while recovering in round %d (seed %u)", round, seed);
            return;
        }
        QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
    }
    qInfo("%d rounds, %d killed before the driver exited: %d left no package, %d the old one, %d the new one",
          rounds, killedMidway, outcomes.value(InvariantReport::Version::None),
          outcomes.value(InvariantReport::Version::Before), outcomes.value(InvariantReport::Version::After));
    // With at least one round, at least one kill must have hit a running save; otherwise the
    // window was too long and the run tested only finished saves.
    QVERIFY2(rounds == 0 || killedMidway > 0, "no kill fell into a save");
}

QTEST_GUILESS_MAIN(TestSaveCrash)
#include "tst_savecrash.moc"
