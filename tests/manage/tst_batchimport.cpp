#include "fakemainviewui.h"
#include "importfixture.h"

#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "model/velloradocument.h"
#include "model/velloralogobject.h"
#include "platform/system/filetags.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct BatchImport : ImportFixture
{
    FakeMainViewUi ui;
    MainView mainView{document, ui};

    BatchImport() { ui.group = group; }

    QStringList files(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths.append(file(u"beleg-%1.txt"_s.arg(i), QByteArray::number(i)));
        return paths;
    }
};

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
    void initTestCase() { qputenv("VELLORA_TIME_SCALE", "0.001"); }

    void runningVoucherNumbers()
    {
        BatchImport batch;
        batch.settings().setAutoVoucherNumbering(true);
        batch.settings().setVoucherPrefix(u"B-"_s);
        batch.settings().setVoucherNumber(40);
        batch.mainView.receivedDroppedFiles(batch.files(3));
        QCOMPARE(batch.mainView.batchArrayCount(), 3);
        QVERIFY(batch.group->documents().isEmpty());
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        QCOMPARE(batch.mainView.batchFields().batchSheetTitle,
                 u"3 "_s + localizedString(u"NEW_BATCH_LABEL"_s));
        QVERIFY(batch.mainView.batchFields().voucherNumberingBatchDocuments);
        QCOMPARE(batch.mainView.batchFields().voucherNumberBatchDocuments, 40);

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
        QCOMPARE(batch.document.container()->logEntries().size(), 3);
        QCOMPARE(batch.ui.endedSheets, QList<int>{1});
    }

    void counterMovesWithoutNumbering()
    {
        BatchImport batch;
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
        paths << batch.dir.path() << batch.dir.filePath(u"gone.txt"_s);
        batch.mainView.receivedDroppedFiles(paths);
        QCOMPARE(batch.mainView.batchArrayCount(), 1);
        QCOMPARE(batch.ui.beeps, 0);
    }

    void batchTagsFollowTheFileTags()
    {
        BatchImport batch;
        const QStringList paths = batch.files(2);
        if (!writeFileTags(paths.at(0), {u"Kfz"_s}))
            QSKIP("this file system keeps no extended attributes");
        batch.mainView.receivedDroppedFiles(paths);
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        batch.mainView.batchFields().tagsBatchDocuments = {u"Reise"_s};
        batch.mainView.closeAddBatchDocumentsSheet();
        const VelloraDocumentList records = batch.group->documents();
        QCOMPARE(records.at(0)->tags(), (QStringList{u"Kfz"_s, u"Reise"_s}));
        QCOMPARE(records.at(1)->tags(), (QStringList{u"Reise"_s}));
    }

    void lockedGroupSetsTheLockChoice()
    {
        BatchImport batch;
        batch.settings().setAutoLockDocuments(false);
        batch.group->setIsLocked(true);
        batch.mainView.receivedDroppedFiles(batch.files(2));
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        QVERIFY(batch.mainView.batchFields().lockBatchDocuments);
    }

    void cancelSchedulesTheFoldersForRemoval()
    {
        BatchImport batch;
        batch.ui.chosenFiles = batch.files(2);
        batch.mainView.addBatchDocuments();
        QTRY_COMPARE(batch.ui.batchSheets, 1);
        const VelloraDocumentList built = batch.mainView.batchDocuments();
        batch.mainView.cancelAddBatchDocumentsSheet();
        QVERIFY(batch.group->documents().isEmpty());
        QCOMPARE(batch.document.deleteIDSArray(),
                 (QStringList{built.at(0)->uniqueID(), built.at(1)->uniqueID()}));
        QCOMPARE(batch.ui.endedSheets, QList<int>{0});
        QVERIFY(batch.document.container()->logEntries().isEmpty());
    }
};

QTEST_MAIN(TestBatchImport)
#include "tst_batchimport.moc"
