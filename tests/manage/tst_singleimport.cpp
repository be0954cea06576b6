#include "fakemainviewui.h"
#include "importfixture.h"

#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "model/velloradocument.h"
#include "model/velloralogobject.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct SingleImport : ImportFixture
{
    FakeMainViewUi ui;
    MainView mainView{document, ui};

    SingleImport() { ui.group = group; }
};

} // namespace

class TestSingleImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        const auto record = import.group->documents().constFirst();
        QCOMPARE(record->slipNumber(), u"5"_s);
        QCOMPARE(import.settings().voucherNumber(), 6);
        QTRY_COMPARE(import.ui.focused, std::optional(MainViewUi::SheetField::VoucherNumber));

        import.mainView.cancelAddDocumentSheet();
        QCOMPARE(import.settings().voucherNumber(), 5);
        QVERIFY(import.group->documents().isEmpty());
        // Its stored folder goes with the next save.
        QVERIFY(import.document.deleteIDSArray().contains(record->uniqueID()));
        QVERIFY(import.document.isDirty());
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
        if (drop == u"missing")
            paths = {import.dir.filePath(u"nowhere.pdf"_s)};
        else if (drop == u"folder")
            paths = {import.dir.path()};
        import.mainView.receivedDroppedFiles(paths);
        QCOMPARE(import.ui.beeps, 1);
        QVERIFY(import.group->documents().isEmpty());
        QVERIFY(import.ui.alerts.isEmpty());
    }

    void nothingBeforeTheFirstSave()
    {
        SingleImport import;
        import.settings().setIsFirstSaveDone(false);
        import.mainView.receivedDroppedFiles({import.file(u"a.txt"_s, "a")});
        import.mainView.addDocument();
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
        QCOMPARE(import.ui.alerts.constFirst().text, localizedString(u"File format not supported."_s));
        QVERIFY(import.group->documents().isEmpty());
        QVERIFY(!import.ui.busy);
    }

    void openPanelImportsAndSaves()
    {
        SingleImport import;
        import.ui.chosenFile = import.file(u"Brief.txt"_s, "Sehr geehrte Damen und Herren");
        import.mainView.addDocument();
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
        QCOMPARE(import.document.container()->logEntries().size(), 1);
        QTRY_VERIFY(!QFile::exists(scan));
    }
};

QTEST_MAIN(TestSingleImport)
#include "tst_singleimport.moc"
