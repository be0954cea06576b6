/*
 * Tests batch import through MainView and a fake UI. Dropped files, a chosen file list or a folder
 * group are read into pending records, then a sheet opens, and closing or cancelling it decides
 * what reaches the group. The tests follow the voucher counter, left-out entries, a save that runs
 * out of room, file names that are not UTF-8, tags taken from file attributes, the lock choice and
 * a cancel while reading. Reading goes on between event-loop turns, so each test waits with QTRY_*
 * for the sheet before acting on it.
 */
#include "fakemainviewui.h"
#include "importfixture.h"
#include "smalldisk.h"

#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "model/velloradocument.h"
#include "model/velloralogobject.h"
#include "platform/system/filetags.h"
#include "platform/system/localpath.h"

#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The fake UI starts with the fixture's group selected, and that group is the target of every
// import here.
struct BatchImport : ImportFixture
{
    FakeMainViewUi ui;
    MainView mainView{document, ui};

    BatchImport() { ui.group = group; }

    // Makes count files beleg-0.txt, beleg-1.txt and so on under in/, each holding its index as
    // text; file 2, for example, holds "2".
    QStringList files(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths.append(file(u"beleg-%1.txt"_s.arg(i), QByteArray::number(i)));
        return paths;
    }
};

// Slip numbers in group order, with an empty string for a record that has none.
QStringList slipNumbers(const VelloraDocumentList &records)
{
    QStringList numbers;
    for (const auto &record : records)
        numbers.append(record->slipNumber());
    return numbers;
}

} // namespace

class TestBatchImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set once before any test runs, so it holds for every fixture the process builds.
    void initTestCase() { qputenv("VELLORA_TIME_SCALE", "0.001"); }

    void runningVoucherNumbers()
    {
        BatchImport batch;
        batch.settings().setAutoVoucherNumbering(true);
        batch.settings().setVoucherPrefix(u"B-"_s);
        batch.settings().setVoucherNumber(40);
        // Dropping only builds three pending records; the group stays empty until the sheet is
        // closed.
        batch.mainView.receivedDroppedFiles(batch.files(3));
        QCOMPARE(batch.mainView.batchArrayCount(), 3);
        QVERIFY(batch.group->documents().isEmpty());
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        // The sheet title is the file count, a space, then the localized label.
        QCOMPARE(batch.mainView.batchFields().batchSheetTitle,
                 u"3 "_s + localizedString(u"NEW_BATCH_LABEL"_s));
        QVERIFY(batch.mainView.batchFields().voucherNumberingBatchDocuments);
        // The sheet starts from the settings: numbering on, next number 40.
        QCOMPARE(batch.mainView.batchFields().voucherNumberBatchDocuments, 40);

        // The numbers come from the sheet's 10, so the three records get B-10, B-11 and B-12,
        // while the stored counter still advances by three from 40.
        batch.mainView.batchFields().voucherNumberBatchDocuments = 10;
        batch.mainView.batchFields().commentBatchDocuments = u"Reise Berlin"_s;
        batch.mainView.batchFields().colorTagBatchDocuments = 2;
        batch.mainView.closeAddBatchDocumentsSheet();
        const VelloraDocumentList records = batch.group->documents();
        QCOMPARE(slipNumbers(records), (QStringList{u"B-10"_s, u"B-11"_s, u"B-12"_s}));
        // The counter moves on from its own value, not the sheet's.
        QCOMPARE(batch.settings().voucherNumber(), 43);
        QCOMPARE(records.constFirst()->comment(), u"Reise Berlin"_s);
        QCOMPARE(records.constFirst()->documentColorTag(), 2);
        // One log entry per archived record; the sheet ends with 1 here, where a cancel ends it
        // with 0.
        QCOMPARE(batch.document.container()->logEntries().size(), 3);
        QCOMPARE(batch.ui.endedSheets, QList<int>{1});
    }

    void counterMovesWithoutNumbering()
    {
        BatchImport batch;
        // Numbering is not switched on here, so the records get empty slip numbers, yet the
        // counter still moves by the file count, from 7 to 9.
        batch.settings().setVoucherNumber(7);
        batch.mainView.receivedDroppedFiles(batch.files(2));
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        batch.mainView.closeAddBatchDocumentsSheet();
        QCOMPARE(slipNumbers(batch.group->documents()), (QStringList{QString(), QString()}));
        QCOMPARE(batch.settings().voucherNumber(), 9);
    }

    void foldersAndMissingFilesAreLeftOut()
    {
        BatchImport batch;
        QStringList paths = batch.files(1);
        const QString folder = batch.dir.filePath(u"in"_s);
        const QString gone = batch.dir.filePath(u"gone.txt"_s);
        const QString package = batch.document.packagePath();
        // One readable file plus a folder, a path that does not exist and the archive's own
        // package: only the file is counted.
        paths << folder << gone << package;
        batch.mainView.receivedDroppedFiles(paths);
        QCOMPARE(batch.mainView.batchArrayCount(), 1);
        QCOMPARE(batch.ui.beeps, 0);
        // Left out without an alert, but each is named for those who ask (the command line).
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        QVERIFY(batch.ui.alerts.isEmpty());
        const QStringList skipped = batch.mainView.skippedBatchFiles();
        QCOMPARE(skipped.size(), 3);
        // Each left-out entry is its path, a colon and a reason, in drop order; the package's
        // reason mentions "package".
        QVERIFY(skipped.at(0).startsWith(folder + u": "_s));
        QVERIFY(skipped.at(1).startsWith(gone + u": "_s));
        QVERIFY(skipped.at(2).startsWith(package + u": "_s));
        QVERIFY(skipped.at(2).contains(u"package"_s));
    }

    // A failed save after a batch was built is shown with its reason; the batch goes on and its
    // records reach the archive with the next save.
    void failedSaveIsShownAndKept_data()
    {
        QTest::addColumn<bool>("folderGroup");
        QTest::newRow("dropped files") << false;
        QTest::newRow("folder group") << true;
    }

    void failedSaveIsShownAndKept()
    {
        QFETCH(bool, folderGroup);
        BatchImport batch;
        const QStringList paths = batch.files(2);
        // A 1 MiB tmpfs with 64 inodes; the test is skipped when the mount fails.
        SmallDisk disk(batch.dir.filePath(u"disk"_s), u"size=1m,nr_inodes=64"_s);
        if (!disk.mounted())
            QSKIP("needs a mount of its own (root)");
        QString error;
        // The archive is moved onto the small disk so that later saves run into its limits.
        QVERIFY2(batch.document.saveToURL(batch.dir.filePath(u"disk/Archive.vlrdoc"_s), &error),
                 qPrintable(error));
        // Room for the files' staged copies, none for their folders in the package.
        QVERIFY(disk.fillFiles(2));

        // Both roads must end in the same batch of two and the same failed save.
        if (folderGroup)
            batch.mainView.createFolderGroupFromFolderPath(batch.dir.filePath(u"in"_s));
        else
            batch.mainView.receivedDroppedFiles(paths);
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        QCOMPARE(batch.mainView.batchArrayCount(), 2);
        // Exactly one alert, which starts with the localized not-saved message and carries the
        // system text for ENOSPC; the document stays dirty.
        QCOMPARE(batch.ui.alerts.size(), 1);
        const QString text = batch.ui.alerts.constFirst().text;
        QVERIFY2(text.startsWith(localizedString(u"ARCHIVE_NOT_SAVED_ALERT"_s)), qPrintable(text));
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
        QVERIFY(batch.document.isDirty());

        // After closing the sheet, freeing the fillers and saving again, each batch record's file
        // must exist at its path inside the package.
        batch.mainView.closeAddBatchDocumentsSheet();
        disk.empty();
        QVERIFY2(batch.document.saveDocument(&error), qPrintable(error));
        for (const auto &record : batch.mainView.batchDocuments())
            QVERIFY(QFile::exists(batch.document.packagePath() + u'/' + record->path()));
    }

    // A file name that is not valid UTF-8 (from a system with another charset) is archived like
    // any other, on every road; the record shows the bytes it cannot show as U+FFFD.
    void undecodableNamesAreArchived_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("single drop") << u"single"_s;
        QTest::newRow("batch") << u"batch"_s;
        QTest::newRow("folder group") << u"folder"_s;
    }

    void undecodableNamesAreArchived()
    {
        QFETCH(QString, road);
        BatchImport batch;
        const QString folder = batch.dir.filePath(u"latin1"_s);
        QVERIFY(QDir().mkpath(folder));
        // "Café.txt" and "Größe.txt" written in ISO-8859-1.
        QStringList paths;
        // QTemporaryDir cannot remove names that it cannot decode.
        const auto removeFiles = qScopeGuard([&paths] {
            for (const QString &path : std::as_const(paths))
                ::unlink(encodeLocalPath(path).constData());
        });
        // The second literal is split in two so that the e after the last escape is not read as
        // one more hex digit.
        for (const QByteArray &name : {"Caf\xE9.txt"_ba, "Gr\xF6\xDF"
                                                         "e.txt"_ba}) {
            // The names go to ::open as raw bytes, so they reach the disk unchanged.
            const QByteArray path = QFile::encodeName(folder) + '/' + name;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            // The QString the import will see; the guard turns it back into bytes with
            // encodeLocalPath.
            paths.append(decodeLocalPath(path));
            QCOMPARE(::write(fd, "Inhalt", 6), ssize_t(6));
            ::close(fd);
        }
        if (road == u"single")
            batch.mainView.receivedDroppedFiles({paths.constFirst()});
        else if (road == u"batch")
            batch.mainView.receivedDroppedFiles(paths);
        else
            batch.mainView.createFolderGroupFromFolderPath(folder);

        // A single file opens the record sheet instead of the batch sheet, so either one ends the
        // wait.
        QTRY_VERIFY(batch.ui.sheetRecord || batch.ui.batchSheets == 1);
        QVERIFY(batch.ui.alerts.isEmpty());
        // Names are compared sorted; name() carries no extension, and each byte that does not
        // decode shows as one U+FFFD.
        const VelloraDocumentList records =
            road == u"single" ? VelloraDocumentList{batch.ui.sheetRecord} : batch.mainView.batchDocuments();
        QStringList names;
        for (const auto &record : records) {
            names.append(record->name());
            QCOMPARE(record->extension(), u"txt"_s);
            QCOMPARE(record->contentString(), u"Inhalt"_s);
            QCOMPARE(record->fileSize().toLongLong(), 6);
        }
        names.sort();
        QCOMPARE(names, road == u"single" ? QStringList{u"Caf\uFFFD"_s}
                                          : (QStringList{u"Caf\uFFFD"_s, u"Gr\uFFFD\uFFFDe"_s}));
        // None of the undecodable names end up in either list of left-out files.
        QVERIFY(batch.mainView.skippedBatchFiles().isEmpty());
        QVERIFY(batch.mainView.unreadableBatchFiles().isEmpty());
    }

    void batchTagsFollowTheFileTags()
    {
        BatchImport batch;
        const QStringList paths = batch.files(2);
        // Tags go on the first file only; without extended attributes there would be nothing to
        // read back.
        if (!writeFileTags(paths.at(0), {u"Kfz"_s}))
            QSKIP("this file system keeps no extended attributes");
        batch.mainView.receivedDroppedFiles(paths);
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        batch.mainView.batchFields().tagsBatchDocuments = {u"Reise"_s};
        batch.mainView.closeAddBatchDocumentsSheet();
        const VelloraDocumentList records = batch.group->documents();
        // The file's own tags come first, then the sheet's; a file without tags gets only the
        // sheet's.
        QCOMPARE(records.at(0)->tags(), (QStringList{u"Kfz"_s, u"Reise"_s}));
        QCOMPARE(records.at(1)->tags(), (QStringList{u"Reise"_s}));
    }

    void lockedGroupSetsTheLockChoice()
    {
        BatchImport batch;
        batch.settings().setAutoLockDocuments(false);
        // With auto-lock off, a locked group alone turns the sheet's lock choice on.
        batch.group->setIsLocked(true);
        batch.mainView.receivedDroppedFiles(batch.files(2));
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        QVERIFY(batch.mainView.batchFields().lockBatchDocuments);
    }

    void cancelSchedulesTheFoldersForRemoval()
    {
        BatchImport batch;
        // addBatchDocuments takes its files from the fake UI's chosen list instead of a drop.
        batch.ui.chosenFiles = batch.files(2);
        batch.mainView.addBatchDocuments();
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        const VelloraDocumentList built = batch.mainView.batchDocuments();
        batch.mainView.cancelAddBatchDocumentsSheet();
        QVERIFY(batch.group->documents().isEmpty());
        // Cancelling archives nothing and queues each built record's ID for deletion, in build
        // order.
        QCOMPARE(batch.document.deleteIDSArray(),
                 (QStringList{built.at(0)->uniqueID(), built.at(1)->uniqueID()}));
        QCOMPARE(batch.ui.endedSheets, QList<int>{0});
        QVERIFY(batch.document.container()->logEntries().isEmpty());
    }

    // Files are read between turns of the event loop; a cancel meanwhile keeps none of them, opens
    // no sheet and lets the commands work again.
    void cancelWhileReading()
    {
        BatchImport batch;
        // A thousand files, so reading is still under way when the next lines run.
        const QStringList files = batch.files(1000);
        batch.document.setMainViewLoaded(true);
        QVERIFY(batch.mainView.validateUserInterfaceItem(u"addGroup:"));
        batch.mainView.receivedDroppedFiles(files);
        QVERIFY(batch.mainView.isBuildingBatch());
        // While a batch is being built, commands such as addGroup are disabled.
        QVERIFY(!batch.mainView.validateUserInterfaceItem(u"addGroup:"));
        QVERIFY(batch.ui.busy);
        const qsizetype read = batch.mainView.batchDocuments().size();
        QVERIFY(read > 0 && read < files.size());
        // The last progress report is the count read so far against the total.
        QCOMPARE(batch.ui.progress.constLast(), (std::pair<qsizetype, qsizetype>{read, files.size()}));

        batch.mainView.cancelBatchImport();
        QVERIFY(!batch.mainView.isBuildingBatch());
        QVERIFY(!batch.ui.busy);
        // Each record read before the cancel is queued for deletion.
        QCOMPARE(batch.document.deleteIDSArray().size(), read);
        // The wait lets any queued reading turn run, to show that no sheet opens after the cancel.
        QTest::qWait(50);
        QCOMPARE(batch.ui.batchSheets, 0);
        QVERIFY(batch.group->documents().isEmpty());
        QVERIFY(batch.mainView.batchDocuments().isEmpty());
        QVERIFY(batch.mainView.validateUserInterfaceItem(u"addGroup:"));
    }
};

QTEST_MAIN(TestBatchImport)
#include "tst_batchimport.moc"
