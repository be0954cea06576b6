/*
 * Tests the export job at two levels: `runExport`, called directly with a plan, a cancel flag and
 * a progress callback, and `ExportRunner`, which runs it off its owner's thread and reports back
 * through signals. `ExportJobFixture` adds numbered records to a `RecordsFixture` and turns them
 * into an `ExportPlan`: one item per record, plus an optional summary producer. The tests check
 * several things. Progress climbs from 0 to the total one step at a time. Cancelling at any step
 * leaves the directory tree exactly as the `treeOf` snapshot taken before. Tags appear only for
 * items that ask for them. A runner destroyed mid-run leaves no export folder behind.
 */
#include "recordsfixture.h"

#include "manage/exportjob.h"
#include "manage/exportrunner.h"

#include <QDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

using Steps = QList<std::pair<qsizetype, qsizetype>>;

// Every file and folder below `folder`, hidden ones too, relative and in name order.
QStringList treeOf(const QString &folder)
{
    // Each subfolder's entries follow its own name and carry its path as a prefix, so "Exports",
    // "Exports/2024", "Exports/2024/Q1" come out in that order, and comparing two lists compares
    // names and nesting alike.
    QStringList entries;
    const QDir root(folder);
    for (const QFileInfo &entry :
         root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        entries.append(entry.fileName());
        if (entry.isDir()) {
            for (const QString &inner : treeOf(entry.filePath()))
                entries.append(entry.fileName() + u'/' + inner);
        }
    }
    return entries;
}

// Builds `count` records in its constructor, 3 by default. Record n is named fileN.txt and gets n
// as its content and as its third argument.
struct ExportJobFixture : RecordsFixture
{
    VelloraDocumentList records;

    explicit ExportJobFixture(int count = 3)
    {
        for (int number = 1; number <= count; ++number)
            records.append(
                addRecord(u"file%1.txt"_s.arg(number), QByteArray::number(number), QString::number(number)));
    }

    // Items follow the record order, each with its stored data as source, the name from
    // `exportedCopyName` and no tags (`std::nullopt`). The summary producer adds one more written
    // file, so the step total is the record count plus one.
    ExportPlan plan(const QString &folder, bool withSummary) const
    {
        ExportPlan plan;
        plan.folder = folder;
        for (const auto &record : records)
            plan.items.append({storedDataSource(*record), exportedCopyName(*record), std::nullopt});
        if (withSummary)
            plan.summary = [] { return QByteArray("%PDF-1.4 summary"); };
        return plan;
    }
};

} // namespace

class TestExportJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void progressCountsUpToTheTotal_data()
    {
        QTest::addColumn<bool>("withSummary");
        QTest::newRow("files and summary") << true;
        QTest::newRow("files only") << false;
    }

    // With 3 records and no summary the callback must see exactly (0,3),(1,3),(2,3),(3,3): one
    // report before any file and one per file. With the summary it runs up to (4,4). The tree size
    // equal to the total shows that no other entries, such as temporaries, remain.
    void progressCountsUpToTheTotal()
    {
        QFETCH(bool, withSummary);
        ExportJobFixture fixture;
        const QString folder = fixture.dir.filePath(u"Export"_s);
        Steps steps;
        // Never set here. It is only read by the export, which polls it by reference.
        const std::atomic<bool> cancelled = false;
        const ExportOutcome outcome = runExport(fixture.plan(folder, withSummary), cancelled,
                                                [&steps](qsizetype done, qsizetype total) {
                                                    steps.append({done, total});
                                                });
        QCOMPARE(outcome.kind, ExportOutcome::Kind::Done);
        const qsizetype total = withSummary ? 4 : 3;
        Steps expected;
        for (qsizetype done = 0; done <= total; ++done)
            expected.append({done, total});
        QCOMPARE(steps, expected);
        QCOMPARE(outcome.writtenFiles.size(), total);
        QCOMPARE(treeOf(folder).size(), total);
    }

    // The user cancels after `after` steps; the folder is as before, whatever was in it.
    void cancelLeavesTheFolderAsBefore_data()
    {
        QTest::addColumn<qsizetype>("after");
        QTest::addColumn<bool>("folderExisted");
        QTest::newRow("before the first file, new folder") << qsizetype(0) << false;
        QTest::newRow("after one file, new folder") << qsizetype(1) << false;
        QTest::newRow("after one file, existing folder") << qsizetype(1) << true;
        QTest::newRow("after every file, existing folder") << qsizetype(3) << true;
        QTest::newRow("after the summary, new folder") << qsizetype(4) << false;
    }

    // The callback raises the flag when `done` reaches `after`. Value 0 cancels before anything is
    // written, and 4 cancels after the summary, the last step, so even a finished set of files
    // must be taken back.
    void cancelLeavesTheFolderAsBefore()
    {
        QFETCH(qsizetype, after);
        QFETCH(bool, folderExisted);
        ExportJobFixture fixture;
        const QString parent = fixture.dir.filePath(u"Exports"_s);
        // Two levels below a parent that does not yet exist. With a new folder, cancelling must
        // remove the whole Exports/2024/Q1 chain, since the snapshot is of the fixture's root.
        const QString folder = parent + u"/2024/Q1"_s;
        QStringList before;
        if (folderExisted) {
            QVERIFY(QDir().mkpath(folder));
            // Files of the same names as the export's: the export numbers its own, and Cancel
            // must take only those.
            for (const QString &name :
                 {exportedCopyName(*fixture.records.first()).numbered(1), u"notes.txt"_s}) {
                QFile file(folder + u'/' + name);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
            }
        }
        // Taken after the pre-existing files are written, so they belong to the expected tree.
        before = treeOf(fixture.dir.path());
        std::atomic<bool> cancelled = false;
        const ExportOutcome outcome =
            runExport(fixture.plan(folder, true), cancelled, [&](qsizetype done, qsizetype) {
                if (done == after)
                    cancelled = true;
            });
        // A cancelled outcome reports neither written files nor tags, even when files had been
        // written before the cancel.
        QCOMPARE(outcome.kind, ExportOutcome::Kind::Cancelled);
        QVERIFY(outcome.writtenFiles.isEmpty());
        QVERIFY(outcome.fileTags.isEmpty());
        QCOMPARE(treeOf(fixture.dir.path()), before);
        // The file that had the export's first numbered name must still hold "mine": the export
        // picked another name and took back only its own.
        if (folderExisted)
            QCOMPARE(RecordsFixture::contents(folder + u'/' +
                                              exportedCopyName(*fixture.records.first()).numbered(1)),
                     QByteArray("mine"));
    }

    // Two records, and only the second asks for a tag. `fileTags` then has two entries: "Bank"
    // paired with the second written file, and a second entry tagged "red". The untagged first
    // item has no entry.
    void tagsOnlyWhereAsked()
    {
        ExportJobFixture fixture(2);
        const QString folder = fixture.dir.filePath(u"Export"_s);
        ExportPlan plan = fixture.plan(folder, true);
        plan.items[1].tags = QStringList{u"Bank"_s};
        const std::atomic<bool> cancelled = false;
        const ExportOutcome outcome = runExport(plan, cancelled, [](qsizetype, qsizetype) {});
        QCOMPARE(outcome.kind, ExportOutcome::Kind::Done);
        QCOMPARE(outcome.fileTags.size(), 2);
        QCOMPARE(outcome.fileTags.at(0).first, outcome.writtenFiles.at(1));
        QCOMPARE(outcome.fileTags.at(0).second, QStringList{u"Bank"_s});
        QCOMPARE(outcome.fileTags.at(1).second, QStringList{u"red"_s});
    }

    // The runner reports on its owner's thread, in order, and its end after its last report.
    void runnerReportsBackInOrder()
    {
        // 20 records plus the summary make 21 steps, so the last report must be (21,21). The slot
        // checks that every report arrives on the test object's thread, and `finished` records
        // whether it came after that last report.
        ExportJobFixture fixture(20);
        const QString folder = fixture.dir.filePath(u"Export"_s);
        ExportRunner runner(fixture.plan(folder, true));
        Steps steps;
        bool finishedAfterLastStep = false;
        connect(&runner, &ExportRunner::progressChanged, this, [&](qsizetype done, qsizetype total) {
            QCOMPARE(QThread::currentThread(), thread());
            steps.append({done, total});
        });
        std::optional<ExportOutcome::Kind> finished;
        connect(&runner, &ExportRunner::finished, this, [&](const ExportOutcome &outcome) {
            finished = outcome.kind;
            finishedAfterLastStep =
                !steps.isEmpty() && steps.constLast() == std::pair<qsizetype, qsizetype>(21, 21);
        });
        runner.start();
        // Spins the event loop for up to ten seconds, which is what lets the runner's queued
        // signals reach the slots above.
        QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), 10000);
        QCOMPARE(*finished, ExportOutcome::Kind::Done);
        QVERIFY(finishedAfterLastStep);
        // Steps may repeat a count but never go back.
        for (qsizetype step = 1; step < steps.size(); ++step)
            QVERIFY(steps.at(step - 1).first <= steps.at(step).first);
    }

    // Destroying the runner (the window closed) cancels and waits: nothing is left behind.
    void destroyedRunnerTakesItsFilesBack()
    {
        ExportJobFixture fixture(3);
        const QString folder = fixture.dir.filePath(u"Export"_s);
        std::atomic<bool> summaryStarted = false;
        ExportPlan plan = fixture.plan(folder, true);
        // Sets the flag, then sleeps 200 ms, so the runner is destroyed while the summary is still
        // being made.
        plan.summary = [&summaryStarted] {
            summaryStarted = true;
            QThread::msleep(200);
            return QByteArray("%PDF-1.4 summary");
        };
        {
            // Leaving this scope destroys the runner while it is running. The folder must then not
            // exist at all, so the destructor has to stop the job and remove what it created
            // before returning.
            ExportRunner runner(plan);
            runner.start();
            QTRY_VERIFY(summaryStarted);
        }
        QVERIFY(!QFileInfo::exists(folder));
    }
};

QTEST_MAIN(TestExportJob)
#include "tst_exportjob.moc"
