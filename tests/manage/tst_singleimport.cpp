/*
 * Tests the three ways MainView imports one file: a drop, the open panel and a scan URL. Each test
 * goes through a FakeMainViewUi that records beeps, alerts, busy state, focus, the sheet's record
 * and ended sheets. The fixture, built on ImportFixture, gives a saved document, its group and a
 * folder for input files. The tests follow an import from the record it creates to the
 * add-document sheet, its Close or Cancel, the audit log and the save into the package. The disk
 * tests mount a small filesystem to make storing and saving fail.
 */
#include "fakemainviewui.h"
#include "importfixture.h"
#include "smalldisk.h"

#include "integrity/auditlog.h"
#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "model/velloradocument.h"
#include "model/velloralogobject.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct SingleImport : ImportFixture
{
    // Declared before mainView, so it is built first and destroyed last, since mainView is
    // constructed with it.
    FakeMainViewUi ui;
    MainView mainView{document, ui};

    // Gives the fake UI the fixture's group.
    SingleImport() { ui.group = group; }
};

} // namespace

class TestSingleImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set before any test builds a MainView, so every fixture sees it.
    void initTestCase() { qputenv("VELLORA_TIME_SCALE", "0.001"); }

    void droppedFileOpensTheSheet()
    {
        SingleImport import;
        QVERIFY(import.saved);
        QSignalSpy counts(&import.mainView, &MainView::documentCountChanged);
        import.mainView.receivedDroppedFiles({import.file(u"Quittung.txt"_s, "12,50 EUR")});
        QCOMPARE(import.group->documentCount(), 1);
        QCOMPARE(counts.size(), 1);
        QVERIFY(import.ui.busy);
        const auto record = import.group->documents().constFirst();
        QCOMPARE(record->title(), u"Quittung"_s);
        // The sheet opens later. Once it does, busy is cleared and focus goes to the title, since
        // no voucher number was given.
        QTRY_COMPARE(import.ui.sheetRecord, record);
        QCOMPARE(import.ui.selected, record);
        QVERIFY(!import.ui.busy);
        QTRY_COMPARE(import.ui.focused, std::optional(MainViewUi::SheetField::Title));
        QVERIFY(record->slipNumber().isEmpty());
        // The sheet's Close logs the creation.
        import.mainView.closeAddDocumentSheet();
        const VelloraLogObjectList entries = import.document.container()->logEntries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.constFirst()->objectUniqueID(), record->uniqueID());
        QCOMPARE(import.ui.endedSheets, QList<int>{1});
    }

    void numberingAndCancel()
    {
        SingleImport import;
        import.settings().setAutoVoucherNumbering(true);
        import.settings().setVoucherNumber(5);
        import.mainView.receivedDroppedFiles({import.file(u"a.txt"_s, "a")});
        // With auto numbering on, the record takes the current number 5, the counter moves to 6,
        // and focus goes to the voucher number field.
        const auto record = import.group->documents().constFirst();
        QCOMPARE(record->slipNumber(), u"5"_s);
        QCOMPARE(import.settings().voucherNumber(), 6);
        QTRY_COMPARE(import.ui.focused, std::optional(MainViewUi::SheetField::VoucherNumber));

        import.mainView.cancelAddDocumentSheet();
        // Cancel gives the number back, so the next record gets 5 again.
        QCOMPARE(import.settings().voucherNumber(), 5);
        QVERIFY(import.group->documents().isEmpty());
        // Its stored folder goes with the next save.
        QVERIFY(import.document.deleteIDSArray().contains(record->uniqueID()));
        QVERIFY(import.document.isDirty());
        // The sheet ends with 0 for cancel, while the Close in the previous test ended it with 1.
        QCOMPARE(import.ui.endedSheets, QList<int>{0});
        QVERIFY(import.document.container()->logEntries().isEmpty());
    }

    void dropsThatBeep_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::newRow("nothing") << u""_s;
        QTest::newRow("missing file") << u"missing"_s;
        QTest::newRow("folder") << u"folder"_s;
    }

    void dropsThatBeep()
    {
        QFETCH(QString, drop);
        SingleImport import;
        QStringList paths;
        // The nothing row drops an empty list, and the other rows drop a path that doesn't exist
        // or a folder.
        if (drop == u"missing")
            paths = {import.dir.filePath(u"nowhere.pdf"_s)};
        else if (drop == u"folder")
            paths = {import.dir.path()};
        import.mainView.receivedDroppedFiles(paths);
        QCOMPARE(import.ui.beeps, 1);
        QVERIFY(import.group->documents().isEmpty());
        // Each bad drop only beeps: no alert is shown and no record is made.
        QVERIFY(import.ui.alerts.isEmpty());
    }

    void nothingBeforeTheFirstSave()
    {
        SingleImport import;
        import.settings().setIsFirstSaveDone(false);
        import.mainView.receivedDroppedFiles({import.file(u"a.txt"_s, "a")});
        import.mainView.addDocument();
        // The drop and the open panel each give this same alert while the document has never been
        // saved.
        QCOMPARE(import.ui.alerts.size(), 2);
        QCOMPARE(import.ui.alerts.constFirst().title, localizedString(u"Error!"_s));
        QCOMPARE(import.ui.alerts.constFirst().text,
                 localizedString(u"You need to name and save the current Vellora document first."_s));
        QVERIFY(import.group->documents().isEmpty());
    }

    void openPanelRefusesAPackage()
    {
        SingleImport import;
        import.ui.chosenFile = import.dir.filePath(u"Archive.vlrdoc"_s);
        import.mainView.addDocument();
        QTRY_COMPARE(import.ui.alerts.size(), 1);
        // A Vellora package is not imported as a document.
        QCOMPARE(import.ui.alerts.constFirst().text, localizedString(u"File format not supported."_s));
        QVERIFY(import.group->documents().isEmpty());
        QVERIFY(!import.ui.busy);
    }

    void openPanelImportsAndSaves()
    {
        SingleImport import;
        import.ui.chosenFile = import.file(u"Brief.txt"_s, "Sehr geehrte Damen und Herren");
        import.mainView.addDocument();
        // The sheet opens after addDocument returns, so QTRY waits for its record.
        QTRY_VERIFY(import.ui.sheetRecord);
        QCOMPARE(import.group->documentCount(), 1);
        // The save queued after the import wrote its folder.
        QTRY_VERIFY(QFile::exists(import.document.packagePath() + u"/"_s + import.ui.sheetRecord->path()));
    }

    void scannedFileIsLoggedAtOnceAndDeleted()
    {
        SingleImport import;
        const QString scan = import.file(u"scan-0001.txt"_s, "gescannt");
        import.mainView.addScanDocumentWithURL(scan);
        QTRY_VERIFY(import.ui.sheetRecord);
        // Unlike a drop, a scan is logged before its sheet is closed, and its source file is
        // removed afterwards.
        QCOMPARE(import.document.container()->logEntries().size(), 1);
        QTRY_VERIFY(!QFile::exists(scan));
    }

    // A failed save on an import road is shown with its reason; the record stays as an unsaved
    // change, which the next save writes.
    void failedSaveIsShownAndKept_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("drop") << u"drop"_s;
        QTest::newRow("open panel") << u"panel"_s;
        QTest::newRow("scan") << u"scan"_s;
    }

    void failedSaveIsShownAndKept()
    {
        QFETCH(QString, road);
        SingleImport import;
        const QString input = import.file(u"Beleg.txt"_s, "Beleg 4711");
        // This is a 1 MB filesystem with 64 inodes. If it can't be mounted, as without root, the
        // test is skipped.
        SmallDisk disk(import.dir.filePath(u"disk"_s), u"size=1m,nr_inodes=64"_s);
        if (!disk.mounted())
            QSKIP("needs a mount of its own (root)");
        QString error;
        // Saving the archive onto the small disk makes every later save of this import write
        // there.
        QVERIFY2(import.document.saveToURL(import.dir.filePath(u"disk/Archive.vlrdoc"_s), &error),
                 qPrintable(error));
        // Room for the file's staged copy, none for its folder in the package.
        QVERIFY(disk.fillFiles(1));

        if (road == u"drop") {
            import.mainView.receivedDroppedFiles({input});
        } else if (road == u"panel") {
            import.ui.chosenFile = input;
            import.mainView.addDocument();
        } else {
            import.mainView.addScanDocumentWithURL(input);
        }
        // The sheet still opens. The failed save then shows one alert that starts with the
        // localized not-saved text and carries the system message for ENOSPC.
        QTRY_VERIFY(import.ui.sheetRecord);
        QTRY_COMPARE(import.ui.alerts.size(), 1);
        const QString text = import.ui.alerts.constFirst().text;
        QVERIFY2(text.startsWith(localizedString(u"ARCHIVE_NOT_SAVED_ALERT"_s)), qPrintable(text));
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
        // The record stays in the group and the document stays dirty, so the change is not lost.
        QVERIFY(import.document.isDirty());
        QCOMPARE(import.group->documentCount(), 1);
        // Nothing is archived yet, so the scanned page is still the only copy.
        QVERIFY(QFile::exists(input));

        import.mainView.closeAddDocumentSheet();
        // With room again, the save writes the record's folder into the package.
        disk.empty();
        QVERIFY2(import.document.saveDocument(&error), qPrintable(error));
        QVERIFY(QFile::exists(import.document.packagePath() + u'/' + import.ui.sheetRecord->path()));
    }

    // A scan whose record could not be built stays where it is, and nothing is logged for it.
    void scanThatIsNotArchivedIsKept()
    {
        SingleImport import;
        const QString scan = import.dir.filePath(u"scan-0002.pdf"_s);
        // A named pipe exists at the path but is not a regular file, so the import can't read it.
        // mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(scan).constData(), 0600), 0);
        import.mainView.addScanDocumentWithURL(scan);
        QTRY_COMPARE(import.ui.alerts.size(), 1);
        QCOMPARE(import.ui.alerts.constFirst().text, localizedString(u"FILE_NOT_READABLE"_s));
        // The save step, queued after the import step, has run too.
        QTest::qWait(20);
        // The scan is kept, since nothing was archived from it.
        QVERIFY(QFileInfo::exists(scan));
        QVERIFY(import.document.container()->logEntries().isEmpty());
        QVERIFY(!import.ui.sheetRecord);
    }

    // A scan is logged as created at once; when its sheet is cancelled, the log says it went.
    void cancelledScanIsLoggedAsDeleted()
    {
        SingleImport import;
        const QString scan = import.file(u"scan-0003.txt"_s, "gescannt");
        import.mainView.addScanDocumentWithURL(scan);
        QTRY_VERIFY(import.ui.sheetRecord);
        QTRY_VERIFY(!QFile::exists(scan));
        const QString identifier = import.ui.sheetRecord->uniqueID();
        import.mainView.cancelAddDocumentSheet();
        const VelloraLogObjectList entries = import.document.container()->logEntries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->logKind(), qint64(AuditLogCreated));
        QCOMPARE(entries.at(1)->logKind(), qint64(AuditLogDeleted));
        QCOMPARE(entries.at(1)->objectUniqueID(), identifier);
        QVERIFY(import.document.deleteIDSArray().contains(identifier));
    }

    // A file that was read but could not be stored (a full disk) is not called unreadable.
    void fullDiskIsNoUnreadableFile()
    {
        SingleImport import;
        // A 64 KiB input that can be read; only storing its copy fails.
        const QString input = import.file(u"Vertrag.txt"_s, QByteArray(64 * 1024, 'v'));
        SmallDisk disk(import.dir.filePath(u"disk"_s), u"size=1m"_s);
        if (!disk.mounted())
            QSKIP("needs a mount of its own (root)");
        QString error;
        QVERIFY2(import.document.saveToURL(import.dir.filePath(u"disk/Archive.vlrdoc"_s), &error),
                 qPrintable(error));
        QVERIFY(disk.fillSpace(0));
        import.mainView.receivedDroppedFiles({input});
        // The alert is there right after the drop, with no waiting. It names the storing failure
        // with the ENOSPC message, not FILE_NOT_READABLE.
        QCOMPARE(import.ui.alerts.size(), 1);
        const QString text = import.ui.alerts.constFirst().text;
        QVERIFY2(text.startsWith(localizedString(u"FILE_NOT_STORED"_s)), qPrintable(text));
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
        // No record is left behind when the copy could not be stored.
        QVERIFY(import.group->documents().isEmpty());
    }
};

QTEST_MAIN(TestSingleImport)
#include "tst_singleimport.moc"
