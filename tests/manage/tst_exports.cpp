/*
 * Drives exports through `MainView` with the fixture's fake window (`fixture.ui`), which supplies
 * the save location and records alerts, beeps, progress and export ends. Each test adds records,
 * sets the export options, starts `exportGroup`, `exportDocument` or `createFileCopy`, and, for
 * exports, waits until the view no longer reports one running. It then inspects the target folder.
 * The cases cover ordering by slip number, stopping at the first unreadable stored file, summary
 * and tag writing, and numbering instead of replacing existing files. They also cover write
 * failures (some on a small mounted file system that needs root), progress, blocking of a second
 * export, cancelling, deleting the group mid-export, name shortening, and exporting with no group.
 */
#include "recordsfixture.h"
#include "smalldisk.h"

#include "localize/localizedstring.h"
#include "manage/exportfile.h"
#include "model/velloracontainer.h"
#include "platform/system/filetags.h"

#include <QDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The exported copy name is the localized copy label in parentheses, a space, then `slipAndName`.
// That is "2_two.txt" for a record with slip number 2, or just "none.txt" for one without.
QString copyName(const QString &slipAndName)
{
    return u"(%1) %2"_s.arg(localizedString(u"FILE_COPY_LABEL"_s), slipAndName);
}

// The summary's base name starts with a space, so it sorts before the "(" of every copy name in
// `QDir::Name` order. `number` 2 gives the name the export takes when the first one is already
// used.
QString summaryName(int number = 1)
{
    return ExportFileName{u" "_s + localizedString(u"EXPORT_SUMMARY_PDF"_s), u"pdf"_s}.numbered(number);
}

// Every file of the folder, hidden ones too, in name order.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The export runs on its own thread; its end reaches the window on the main thread.
void waitForExport(RecordsFixture &fixture)
{
    // Spins the event loop for up to 20 s. Without that, the export's end, which arrives on the
    // main thread, could never clear `isExporting()`.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.mainView.isExporting(), 20000);
}

// What the injected summary builder was handed: the title, the record titles in the order given,
// the two option flags, and how often it ran.
struct Captured
{
    QString title;
    QStringList titles;
    bool includeComment = false;
    bool includeTags = false;
    int calls = 0;
};

} // namespace

class TestExports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Shortens the app's timed delays a thousandfold for every test in this class.
    void initTestCase() { qputenv("VELLORA_TIME_SCALE", "0.001"); }

    void ordersBySlipNumber_data()
    {
        QTest::addColumn<bool>("wholeArchive");
        QTest::addColumn<QStringList>("order");
        // A group compares numbers by value; the archive compares characters.
        QTest::newRow("group") << false << QStringList{u"none"_s, u"two"_s, u"ten"_s};
        QTest::newRow("archive") << true << QStringList{u"none"_s, u"ten"_s, u"two"_s};
    }

    void ordersBySlipNumber()
    {
        QFETCH(bool, wholeArchive);
        QFETCH(QStringList, order);
        RecordsFixture fixture;
        QVERIFY(fixture.addRecord(u"two.txt"_s, "2", u"2"_s));
        QVERIFY(fixture.addRecord(u"ten.txt"_s, "10", u"10"_s));
        QVERIFY(fixture.addRecord(u"none.txt"_s, "none"));
        fixture.group->setGroupTitle(u"Belege"_s);
        fixture.document.container()->setContainerTitle(u"Archiv"_s);
        fixture.settings().setIncludeSummary(true);
        fixture.settings().setIncludeComment(true);
        fixture.settings().setIncludeTags(false);
        Captured captured;
        fixture.mainView.setSummaryBuilder([&captured](const QString &title, const QString &,
                                                       const VelloraDocumentList &records, bool comment,
                                                       bool tags) {
            ++captured.calls;
            captured.title = title;
            for (const auto &record : records)
                captured.titles.append(record->title());
            captured.includeComment = comment;
            captured.includeTags = tags;
            return QByteArray("%PDF-1.4 summary");
        });
        // Two levels that do not exist yet; the export has to create both.
        const QString folder = fixture.dir.filePath(u"Export/2024"_s);
        fixture.ui.saveLocation = folder;

        if (wholeArchive)
            fixture.mainView.exportDocument();
        else
            fixture.mainView.exportGroup();
        waitForExport(fixture);

        QVERIFY(fixture.ui.alerts.isEmpty());
        // The save panel's title depends on what is exported, and its proposed name is that
        // group's or archive's title.
        QCOMPARE(fixture.ui.savePanelTitle,
                 localizedString(wholeArchive ? u"EXPORT_DOCUMENT_MENU"_s : u"EXPORT_GROUP_TITLE"_s));
        QCOMPARE(fixture.ui.proposedSaveName, wholeArchive ? u"Archiv"_s : u"Belege"_s);
        QCOMPARE(captured.calls, 1);
        QCOMPARE(captured.title, wholeArchive ? u"Archiv"_s : u"Belege"_s);
        QCOMPARE(captured.titles, order);
        QVERIFY(captured.includeComment);
        QVERIFY(!captured.includeTags);
        // Files on disk are listed by name, whatever the export order: the summary (leading space)
        // comes first, then "10_ten" before "2_two" before "none".
        QCOMPARE(filesIn(folder), (QStringList{summaryName(), copyName(u"10_ten.txt"_s),
                                               copyName(u"2_two.txt"_s), copyName(u"none.txt"_s)}));
        QCOMPARE(RecordsFixture::contents(folder + u'/' + copyName(u"10_ten.txt"_s)), QByteArray("10"));
    }

    void stopsAtTheFirstBadFile_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("alertText");
        QTest::newRow("altered") << false << localizedString(u"File appears to be corrupted."_s);
        QTest::newRow("missing") << true << localizedString(u"File not found."_s);
    }

    // Four numbered records, the third one broken, either by deleting its stored file or by
    // altering it. The export writes a and b, stops at c with one alert naming the problem, and
    // never reaches d or the summary.
    void stopsAtTheFirstBadFile()
    {
        QFETCH(bool, missing);
        QFETCH(QString, alertText);
        RecordsFixture fixture;
        QVERIFY(fixture.addRecord(u"a.txt"_s, "a", u"1"_s));
        QVERIFY(fixture.addRecord(u"b.txt"_s, "b", u"2"_s));
        const auto third = fixture.addRecord(u"c.txt"_s, "c", u"3"_s);
        QVERIFY(fixture.addRecord(u"d.txt"_s, "d", u"4"_s));
        QVERIFY(third);
        if (missing)
            QVERIFY(QFile::remove(third->fileURL()));
        else
            QVERIFY(RecordsFixture::alterStoredFile(*third));
        fixture.settings().setIncludeSummary(true);
        const QString folder = fixture.dir.filePath(u"Export"_s);
        fixture.ui.saveLocation = folder;

        fixture.mainView.exportGroup();
        waitForExport(fixture);

        QCOMPARE(fixture.ui.alerts.size(), 1);
        QCOMPARE(fixture.ui.alerts.constFirst().text, alertText);
        // What was written stays; nothing after the bad file, and no summary.
        QCOMPARE(filesIn(folder), (QStringList{copyName(u"1_a.txt"_s), copyName(u"2_b.txt"_s)}));
    }

    void summaryAndTags_data()
    {
        QTest::addColumn<bool>("includeSummary");
        QTest::addColumn<bool>("writeFinderTags");
        QTest::newRow("summary, tags") << true << true;
        QTest::newRow("summary, no tags") << true << false;
        QTest::newRow("no summary, tags") << false << true;
    }

    // One record without a slip number, tagged Steuer and Bank. When written, the summary always
    // carries the single tag "red". The copy gets the record's tags only when `writeFinderTags` is
    // on, and otherwise none.
    void summaryAndTags()
    {
        QFETCH(bool, includeSummary);
        QFETCH(bool, writeFinderTags);
        RecordsFixture fixture;
        QVERIFY(fixture.addRecord(u"Beleg.txt"_s, "Beleg", {}, {u"Steuer"_s, u"Bank"_s}));
        fixture.settings().setIncludeSummary(includeSummary);
        fixture.settings().setWriteFinderTags(writeFinderTags);
        const QString folder = fixture.dir.filePath(u"Export"_s);
        fixture.ui.saveLocation = folder;

        fixture.mainView.exportGroup();
        waitForExport(fixture);

        QVERIFY(fixture.ui.alerts.isEmpty());
        const QString copy = folder + u'/' + copyName(u"Beleg.txt"_s);
        const QString summary = folder + u'/' + summaryName();
        QCOMPARE(QFileInfo::exists(summary), includeSummary);
        if (includeSummary) {
            QVERIFY(RecordsFixture::contents(summary).startsWith("%PDF"));
            // The short waits let the event loop run before the tags are read back.
            QTest::qWait(20);
            QCOMPARE(readFileTags(summary).value_or(QStringList()), QStringList{u"red"_s});
        }
        const QStringList expected = writeFinderTags ? QStringList{u"Steuer"_s, u"Bank"_s} : QStringList();
        QTest::qWait(20);
        // The fallback differs from an empty list, so a failed read cannot pass for "no tags".
        QCOMPARE(readFileTags(copy).value_or(QStringList{u"unreadable"_s}), expected);
    }

    // Two records share the name Invoice.pdf, and the copy name and the summary name are already
    // taken by earlier files. The export overwrites neither. The records become "Invoice (2).pdf"
    // and "Invoice (3).pdf" in record order, and the summary takes its second numbered name.
    void nothingIsReplaced()
    {
        RecordsFixture fixture;
        QVERIFY(fixture.addRecord(u"Invoice.pdf"_s, "first"));
        QVERIFY(fixture.addRecord(u"sub/Invoice.pdf"_s, "second"));
        fixture.settings().setIncludeSummary(true);
        const QString folder = fixture.dir.filePath(u"Export"_s);
        fixture.ui.saveLocation = folder;
        QDir().mkpath(folder);
        const QString earlier = folder + u'/' + copyName(u"Invoice.pdf"_s);
        for (const QString &path : {earlier, QString(folder + u'/' + summaryName())}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("from before") == 11);
        }

        fixture.mainView.exportGroup();
        waitForExport(fixture);

        QVERIFY(fixture.ui.alerts.isEmpty());
        QCOMPARE(RecordsFixture::contents(earlier), QByteArray("from before"));
        QCOMPARE(RecordsFixture::contents(folder + u'/' + copyName(u"Invoice (2).pdf"_s)),
                 QByteArray("first"));
        QCOMPARE(RecordsFixture::contents(folder + u'/' + copyName(u"Invoice (3).pdf"_s)),
                 QByteArray("second"));
        QCOMPARE(RecordsFixture::contents(folder + u'/' + summaryName()), QByteArray("from before"));
        QVERIFY(RecordsFixture::contents(folder + u'/' + summaryName(2)).startsWith("%PDF"));
    }

    // Four ways to fail. A path below a regular file cannot be made into a folder, so nothing is
    // written. An empty summary fails after both copies are written. A read-only mount takes
    // nothing. A full disk takes the one-byte copies but not the summary. Alerts are matched by
    // prefix, since the text goes on after it.
    void writeFailuresStopTheExport_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("alertText");
        QTest::addColumn<QStringList>("written");

        const QString notWritten = localizedString(u"EXPORT_NOT_WRITTEN_ALERT"_s);
        QTest::newRow("folder below a file")
            << u"below a file"_s << localizedString(u"EXPORT_FOLDER_NOT_CREATED_ALERT"_s) << QStringList();
        QTest::newRow("summary not made")
            << u"no summary"_s << notWritten << QStringList{copyName(u"1_a.txt"_s), copyName(u"2_b.txt"_s)};
        QTest::newRow("read-only folder") << u"read-only"_s << notWritten << QStringList();
        QTest::newRow("disk full") << u"full"_s << notWritten
                                   << QStringList{copyName(u"1_a.txt"_s), copyName(u"2_b.txt"_s)};
    }

    void writeFailuresStopTheExport()
    {
        QFETCH(QString, situation);
        QFETCH(QString, alertText);
        QFETCH(QStringList, written);
        RecordsFixture fixture;
        QVERIFY(fixture.addRecord(u"a.txt"_s, "a", u"1"_s));
        QVERIFY(fixture.addRecord(u"b.txt"_s, "b", u"2"_s));
        fixture.settings().setIncludeSummary(true);
        // The summary is larger than the small file system; empty when it cannot be made.
        const QByteArray summary = situation == u"no summary" ? QByteArray() : QByteArray(256 * 1024, 'P');
        fixture.mainView.setSummaryBuilder([summary](const QString &, const QString &,
                                                     const VelloraDocumentList &, bool,
                                                     bool) { return summary; });

        QString folder = fixture.dir.filePath(u"Export"_s);
        std::unique_ptr<SmallDisk> mount;
        // `SmallDisk` mounts its own file system on the export folder and stays mounted until the
        // test ends. Without root the mount fails and the case is skipped.
        if (situation == u"read-only" || situation == u"full") {
            mount =
                std::make_unique<SmallDisk>(folder, situation == u"full" ? u"size=64k"_s : u"ro,size=64k"_s);
            if (!mount->mounted())
                QSKIP("needs a mount of its own (root)");
        }
        if (situation == u"below a file")
            folder = fixture.file(u"blocker"_s, "a file") + u"/Export"_s;
        fixture.ui.saveLocation = folder;

        fixture.mainView.exportGroup();
        waitForExport(fixture);

        QCOMPARE(fixture.ui.alerts.size(), 1);
        QVERIFY2(fixture.ui.alerts.constFirst().text.startsWith(alertText),
                 qPrintable(fixture.ui.alerts.constFirst().text));
        // Only complete files, under their names, and no temporary leftovers.
        QCOMPARE(filesIn(folder), written);
        // Each copy holds "a" or "b", so a size of 1 shows the file is complete.
        for (const QString &name : written)
            QCOMPARE(QFileInfo(folder + u'/' + name).size(), 1);
    }

    // Five records plus the summary make a total of 6. The first report (0,6) is already there
    // when `exportGroup` returns. A second export attempted meanwhile only beeps, and "addGroup:"
    // stays disabled until the export ends. It then ends exactly once at (6,6) with six files.
    void progressReachesTheTotal()
    {
        RecordsFixture fixture;
        for (int number = 1; number <= 5; ++number)
            QVERIFY(fixture.addRecord(u"%1.txt"_s.arg(number), QByteArray::number(number),
                                      QString::number(number)));
        fixture.settings().setIncludeSummary(true);
        fixture.mainView.setSummaryBuilder([](const QString &, const QString &, const VelloraDocumentList &,
                                              bool, bool) { return QByteArray("%PDF-1.4 summary"); });
        fixture.ui.saveLocation = fixture.dir.filePath(u"Export"_s);
        // With the view marked loaded, "addGroup:" is enabled before the export. The checks below
        // tie its disabling to the running export alone.
        fixture.document.setMainViewLoaded(true);
        QVERIFY(fixture.mainView.validateUserInterfaceItem(u"addGroup:"));

        fixture.mainView.exportGroup();
        QVERIFY(fixture.mainView.isExporting());
        // Shown at once, before the first file is done.
        QCOMPARE(fixture.ui.exportProgress, (QList<std::pair<qsizetype, qsizetype>>{{0, 6}}));
        // A second export waits for the first, and the window's actions wait too.
        fixture.mainView.exportDocument();
        QCOMPARE(fixture.ui.beeps, 1);
        QVERIFY(!fixture.mainView.validateUserInterfaceItem(u"addGroup:"));
        waitForExport(fixture);
        QVERIFY(fixture.mainView.validateUserInterfaceItem(u"addGroup:"));

        QCOMPARE(fixture.ui.exportsEnded, 1);
        QVERIFY(fixture.ui.alerts.isEmpty());
        QVERIFY(!fixture.ui.exportProgress.isEmpty());
        QCOMPARE(fixture.ui.exportProgress.constLast(), (std::pair<qsizetype, qsizetype>(6, 6)));
        for (qsizetype step = 1; step < fixture.ui.exportProgress.size(); ++step)
            QVERIFY(fixture.ui.exportProgress.at(step - 1).first <= fixture.ui.exportProgress.at(step).first);
        QCOMPARE(filesIn(fixture.ui.saveLocation.value()).size(), 6);
    }

    // Cancel in the window while the summary is being made: the folder is as it was.
    void cancelLeavesTheFolderAsBefore()
    {
        RecordsFixture fixture;
        QVERIFY(fixture.addRecord(u"a.txt"_s, "a", u"1"_s));
        QVERIFY(fixture.addRecord(u"b.txt"_s, "b", u"2"_s));
        fixture.settings().setIncludeSummary(true);
        fixture.settings().setWriteFinderTags(true);
        std::atomic<bool> cancelled = false;
        fixture.mainView.setSummaryBuilder(
            [&cancelled](const QString &, const QString &, const VelloraDocumentList &, bool, bool) {
                // Polls every 10 ms, at most 500 times (about 5 s), and returns as soon as the
                // cancel is seen.
                for (int wait = 0; wait < 500 && !cancelled; ++wait)
                    QThread::msleep(10);
                return QByteArray("%PDF-1.4 summary");
            });
        fixture.ui.onExportProgress = [&](qsizetype done, qsizetype) {
            if (done >= 1 && !cancelled) {
                fixture.mainView.cancelExport();
                cancelled = true;
            }
        };
        const QString parent = fixture.dir.filePath(u"Export"_s);
        QVERIFY(QDir().mkpath(parent));
        const QString earlier = parent + u'/' + copyName(u"1_a.txt"_s);
        {
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("from before") == 11);
        }
        fixture.ui.saveLocation = parent;

        fixture.mainView.exportGroup();
        waitForExport(fixture);

        QVERIFY(cancelled);
        QCOMPARE(fixture.ui.exportsEnded, 1);
        QVERIFY(fixture.ui.alerts.isEmpty());
        QCOMPARE(filesIn(parent), QStringList{copyName(u"1_a.txt"_s)});
        QCOMPARE(RecordsFixture::contents(earlier), QByteArray("from before"));
        QTest::qWait(20);
        QCOMPARE(readFileTags(earlier).value_or(QStringList{u"unreadable"_s}), QStringList());
    }

    // The group and its records are deleted, and the archive saved (which removes their stored
    // files), after their export took its plan and before it read a file: the export ends at the
    // first missing file, and nothing is left half written.
    void groupDeletedMeanwhile()
    {
        RecordsFixture fixture;
        for (int number = 1; number <= 3; ++number)
            QVERIFY(fixture.addRecord(u"%1.txt"_s.arg(number), "content", QString::number(number)));
        fixture.settings().setIncludeSummary(true);
        bool deleted = false;
        // The window hears of the export as soon as it starts.
        fixture.ui.onExportProgress = [&](qsizetype, qsizetype) {
            if (deleted)
                return;
            deleted = true;
            fixture.mainView.deleteGroup();
            fixture.group.reset();
            fixture.ui.group.reset();
            QString error;
            QVERIFY(fixture.document.saveDocument(&error));
        };
        const QString folder = fixture.dir.filePath(u"Export"_s);
        fixture.ui.saveLocation = folder;

        fixture.mainView.exportGroup();
        waitForExport(fixture);

        QVERIFY(deleted);
        QVERIFY(fixture.document.allGroups().isEmpty());
        QCOMPARE(fixture.ui.exportsEnded, 1);
        // The deletion raises its own alert first; the export's "not found" alert follows it.
        QCOMPARE(fixture.ui.alerts.size(), 2);
        QCOMPARE(fixture.ui.alerts.constFirst().text, localizedString(u"DELETE_GROUP_ALERT"_s));
        QCOMPARE(fixture.ui.alerts.constLast().text, localizedString(u"File not found."_s));
        QCOMPARE(filesIn(folder), QStringList());
    }

    // Names are taken as they are ("%1" is no placeholder) and shortened to what a file system
    // takes, keeping the number and the extension.
    void exportedNamesKeepTheirText()
    {
        RecordsFixture fixture;
        // 251 characters plus ".txt" make a 255-character name. With the copy label in front it is
        // too long and must be cut to between 250 and 255 UTF-8 bytes, keeping the label, the "
        // (2)" of the second copy and the extension.
        const QString longName = QString(251, u'x') + u".txt"_s;
        for (const QString &name : QStringList{u"Scan%1b.txt"_s, u"Scan%1b.txt"_s, longName, longName})
            QVERIFY(fixture.addRecord(name, "bytes"));
        fixture.settings().setIncludeSummary(false);
        const QString folder = fixture.dir.filePath(u"Export"_s);
        fixture.ui.saveLocation = folder;

        fixture.mainView.exportGroup();
        waitForExport(fixture);

        QVERIFY(fixture.ui.alerts.isEmpty());
        const QStringList written = filesIn(folder);
        QCOMPARE(written.size(), 4);
        QVERIFY(written.contains(copyName(u"Scan%1b.txt"_s)));
        QVERIFY(written.contains(copyName(u"Scan%1b (2).txt"_s)));
        const QStringList shortened = written.filter(u"xxxx"_s);
        QCOMPARE(shortened.size(), 2);
        for (const QString &name : shortened) {
            QVERIFY2(name.toUtf8().size() <= 255 && name.toUtf8().size() >= 250, qPrintable(name));
            QVERIFY(name.startsWith(copyName(QString())));
        }
        QVERIFY(shortened.filter(u"xxx.txt"_s).size() == 1);
        QVERIFY(shortened.filter(u"xxx (2).txt"_s).size() == 1);
    }

    // A disk that takes only part of a copy is a write failure, not a damaged archive.
    void shortWriteIsNoCorruption_data()
    {
        QTest::addColumn<bool>("wholeGroup");
        QTest::newRow("file copy") << false;
        QTest::newRow("group export") << true;
    }

    // A 200 KiB record goes onto a 64k file system whose space `fillSpace` has used up. The alert
    // must start with the copy or export failure text and contain the system's message for
    // `ENOSPC`, and no partial scan.pdf may remain in the mounted folder.
    void shortWriteIsNoCorruption()
    {
        QFETCH(bool, wholeGroup);
        RecordsFixture fixture;
        const auto record = fixture.addRecord(u"scan.pdf"_s, QByteArray(200 * 1024, 's'));
        QVERIFY(record);
        fixture.settings().setIncludeSummary(false);
        const QString folder = fixture.dir.filePath(u"Small"_s);
        SmallDisk disk(folder, u"size=64k"_s);
        if (!disk.mounted())
            QSKIP("needs a mount of its own (root)");
        QVERIFY(disk.fillSpace(10000));
        fixture.ui.selected = record;
        fixture.ui.saveLocation = wholeGroup ? folder + u"/Export"_s : folder + u"/scan.pdf"_s;

        if (wholeGroup) {
            fixture.mainView.exportGroup();
            waitForExport(fixture);
        } else {
            // A single file copy completes within the call, so there is nothing to wait for.
            fixture.mainView.createFileCopy();
        }

        QCOMPARE(fixture.ui.alerts.size(), 1);
        const QString text = fixture.ui.alerts.constFirst().text;
        QVERIFY2(text.startsWith(localizedString(wholeGroup ? u"EXPORT_NOT_WRITTEN_ALERT"_s
                                                            : u"FILE_COPY_NOT_WRITTEN_ALERT"_s)),
                 qPrintable(text));
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
        QVERIFY(!QFileInfo::exists(folder + u"/scan.pdf"_s));
    }

    // With no group selected, `exportGroup` only beeps and creates no folder.
    void exportGroupNeedsAGroup()
    {
        RecordsFixture fixture;
        fixture.ui.group.reset();
        fixture.ui.saveLocation = fixture.dir.filePath(u"Export"_s);
        fixture.mainView.exportGroup();
        QCOMPARE(fixture.ui.beeps, 1);
        QVERIFY(!QFileInfo::exists(fixture.dir.filePath(u"Export"_s)));
    }
};

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
