/*
 * Checks TextRecognitionQueue end to end: files are imported through MainView, a generated page
 * image is read, and the text, the recognition state and the saved archive are inspected.
 * RecognitionFixture wraps ImportFixture with a fake UI and a main view, so import() goes through
 * the same dropped-files and sheet path a user takes. Tests wait for isIdle() before checking
 * results. They cover a switched-off setting, records removed while queued, a queue destroyed
 * mid-work, missing language data, unreadable files, and which records each Scope selects.
 */
#include "../platform/recognition/testpages.h"
#include "fakemainviewui.h"
#include "importfixture.h"

#include "manage/mainview.h"
#include "manage/textrecognitionqueue.h"
#include "model/modelarchiving.h"
#include "model/velloradocument.h"
#include "package/packageformat.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Recognition = VelloraDocument::Recognition;
using Scope = TextRecognitionQueue::Scope;

namespace {

// Upper limit in milliseconds for waiting on recognition; the QTRY macros poll until it runs out.
constexpr int RecognitionTimeout = 60'000;

QByteArray scanBytes()
{
    // Encodes a clean page made of the first two English test lines as PNG bytes, whose recognised
    // text is expected to contain "Invoice 4471".
    return testpages::encoded(testpages::cleanPage(testpages::englishLines().mid(0, 2)), "png");
}

// An archive into which the files are imported as one batch through the main view.
struct RecognitionFixture : ImportFixture
{
    FakeMainViewUi ui;
    MainView mainView{document, ui};

    // Points the fake UI at the fixture's group, so imported files land there and import() can
    // return that group's documents.
    RecognitionFixture() { ui.group = group; }

    VelloraDocumentList import(const QList<std::pair<QString, QByteArray>> &files)
    {
        QStringList paths;
        for (const auto &[name, bytes] : files)
            paths.append(file(name, bytes));
        // Closing the sheet completes the import: the batch sheet when more than one file was
        // dropped, the single-document sheet otherwise.
        mainView.receivedDroppedFiles(paths);
        if (paths.size() > 1)
            mainView.closeAddBatchDocumentsSheet();
        else
            mainView.closeAddDocumentSheet();
        return group->documents();
    }

    // Linear search by name that returns nullptr when no document in the group has that name.
    std::shared_ptr<VelloraDocument> record(const QString &name) const
    {
        for (const auto &each : group->documents()) {
            if (each->name() == name)
                return each;
        }
        return nullptr;
    }
};

// Tells whether the object's archived form has an entry under the key, which separates a value
// never stored from one that was stored.
bool archivesKey(const VelloraDatabaseObject &object, const QString &key)
{
    const auto archived = archivedValue(object);
    for (const auto &entry : archived.entries()) {
        if (entry.first == key)
            return true;
    }
    return false;
}

} // namespace

class TestTextRecognitionQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // It is set before any fixture or queue exists, so the code under test reads the same value in
    // every test of this class.
    void initTestCase() { qputenv("VELLORA_TIME_SCALE", "0.001"); }

    // The imported scan gets its text and is saved with it; its archived bytes stay as they were
    // and the other files keep the text they carry.
    void importedScanIsRecognised()
    {
        RecognitionFixture fixture;
        QVERIFY(fixture.saved);
        // With AsArchiveSays the archive's textRecognitionOff setting decides, as
        // switchedOffInTheArchive shows; it is left at its default here, so the import queues the
        // scan.
        fixture.mainView.textRecognition().setAutomatic(TextRecognitionQueue::Automatic::AsArchiveSays);
        const QByteArray scan = scanBytes();
        fixture.import({{u"scan.png"_s, scan}, {u"note.txt"_s, "own words"_ba}});
        const std::shared_ptr<VelloraDocument> image = fixture.record(u"scan"_s);
        const std::shared_ptr<VelloraDocument> note = fixture.record(u"note"_s);
        QVERIFY(image && note);
        // Before recognition the state is not archived at all.
        QVERIFY(!archivesKey(*image, u"textRecognition"_s));

        QTRY_VERIFY_WITH_TIMEOUT(fixture.mainView.textRecognition().isIdle(), RecognitionTimeout);
        QVERIFY2(image->contentString().contains(u"Invoice 4471"_s), qPrintable(image->contentString()));
        QCOMPARE(image->textRecognition(), Recognition::Recognized);
        QCOMPARE(note->contentString(), u"own words"_s);
        // The text file keeps its own content and is never queued.
        QCOMPARE(note->textRecognition(), Recognition::NotRun);
        QVERIFY(archivesKey(*image, u"textRecognition"_s));
        // Recognition stores text beside the file and leaves the archived bytes unchanged and
        // intact.
        QCOMPARE(image->fileData(), std::optional<QByteArray>(scan));
        QVERIFY(!image->isFileCorrupted());

        QString error;
        QVERIFY2(fixture.document.saveDocument(&error), qPrintable(error));
        // Reopening read-only from the package path shows that text and state reached the disk and
        // were not only held in memory.
        Document reopened;
        reopened.setReadOnly(true);
        DocumentError openError;
        QVERIFY(reopened.readFromURL(fixture.document.packagePath(), QString(packageformat::typeName),
                                     &openError));
        const std::shared_ptr<VelloraDocument> restored = reopened.itemForID(image->uniqueID());
        QVERIFY(restored);
        QCOMPARE(restored->contentString(), image->contentString());
        QCOMPARE(restored->textRecognition(), Recognition::Recognized);
        // Nothing is left to read.
        TextRecognitionQueue again(reopened);
        // The Pending scope finds nothing, because the restored record is already marked
        // Recognized.
        QCOMPARE(again.queueRecords(reopened.allDocuments(), Scope::Pending), 0);
    }

    void switchedOffInTheArchive()
    {
        RecognitionFixture fixture;
        // textRecognitionOff stops the automatic pass after import, so the queue stays idle and
        // the scan stays NotRun.
        fixture.settings().setTextRecognitionOff(true);
        fixture.mainView.textRecognition().setAutomatic(TextRecognitionQueue::Automatic::AsArchiveSays);
        const std::shared_ptr<VelloraDocument> image =
            fixture.import({{u"scan.png"_s, scanBytes()}}).value(0);
        QVERIFY(image);
        QVERIFY(fixture.mainView.textRecognition().isIdle());
        QCOMPARE(image->textRecognition(), Recognition::NotRun);

        // Asked for explicitly, it runs all the same.
        TextRecognitionQueue &queue = fixture.mainView.textRecognition();
        // An explicit queueRecords call goes ahead despite that setting and queues the one record.
        QCOMPARE(queue.queueRecords({image}, Scope::Pending), 1);
        QTRY_VERIFY_WITH_TIMEOUT(queue.isIdle(), RecognitionTimeout);
        QCOMPARE(image->textRecognition(), Recognition::Recognized);
    }

    void deletedRecordIsSkipped()
    {
        RecognitionFixture fixture;
        const std::shared_ptr<VelloraDocument> image =
            fixture.import({{u"scan.png"_s, scanBytes()}}).value(0);
        // A separate queue, not the main view's, so the spy sees only this record's outcome.
        TextRecognitionQueue queue(fixture.document);
        QSignalSpy done(&queue, &TextRecognitionQueue::recordDone);
        QCOMPARE(queue.queueRecords({image}, Scope::Pending), 1);
        // Emptying the group takes the record out of the archive while it still waits in the
        // queue.
        fixture.group->setDocuments({});

        QTRY_VERIFY_WITH_TIMEOUT(queue.isIdle(), RecognitionTimeout);
        // The removed record gives no recordDone signal and gains neither text nor a new state.
        QCOMPARE(done.count(), 0);
        QVERIFY(image->contentString().isEmpty());
        QCOMPARE(image->textRecognition(), Recognition::NotRun);
    }

    // Work cut short by closing is found again by the next pass.
    void closingLeavesWorkForTheNextOpening()
    {
        RecognitionFixture fixture;
        const std::shared_ptr<VelloraDocument> image =
            fixture.import({{u"scan.png"_s, scanBytes()}}).value(0);
        {
            // Destroyed at the end of the block before any work completes.
            TextRecognitionQueue closing(fixture.document);
            QCOMPARE(closing.queueRecords({image}, Scope::Pending), 1);
        }
        // Delivers anything the destroyed queue left posted, so a late result would show up in the
        // next check.
        QCoreApplication::processEvents();
        QCOMPARE(image->textRecognition(), Recognition::NotRun);

        QString error;
        QVERIFY2(fixture.document.saveDocument(&error), qPrintable(error));
        // The save must leave the archive clean, so that any later save comes from the recognition
        // pass below.
        QVERIFY(!fixture.document.isDirty());
        TextRecognitionQueue next(fixture.document);
        next.setAutomatic(TextRecognitionQueue::Automatic::AsArchiveSays);
        // queuePending searches the archive itself instead of being given records, and finds the
        // record left NotRun.
        next.queuePending();
        QCOMPARE(next.outstanding(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(next.isIdle(), RecognitionTimeout);
        QCOMPARE(image->textRecognition(), Recognition::Recognized);
        // The archive learns of the new text and saves it as usual.
        const auto savedText = [&] {
            Document reopened;
            reopened.setReadOnly(true);
            DocumentError openError;
            const std::shared_ptr<VelloraDocument> restored =
                reopened.readFromURL(fixture.document.packagePath(), QString(packageformat::typeName),
                                     &openError)
                    ? reopened.itemForID(image->uniqueID())
                    : nullptr;
            return restored ? restored->contentString() : QString();
        };
        // Gives the archive up to five seconds to save the new text on its own.
        QTRY_COMPARE_WITH_TIMEOUT(savedText(), image->contentString(), 5000);
    }

    void missingLanguageDataLeavesRecordsAlone()
    {
        RecognitionFixture fixture;
        const std::shared_ptr<VelloraDocument> image =
            fixture.import({{u"scan.png"_s, scanBytes()}}).value(0);
        // "zzz" is expected to be missing, so the whole request fails before anything is queued.
        fixture.settings().setRecognitionLanguages(u"deu+zzz"_s);
        TextRecognitionQueue queue(fixture.document);
        QSignalSpy failed(&queue, &TextRecognitionQueue::failed);
        // Nothing is queued, failed is emitted once, and lastError names the missing language.
        QCOMPARE(queue.queueRecords({image}, Scope::Pending), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY2(queue.lastError().contains(u"zzz"_s), qPrintable(queue.lastError()));
        QVERIFY(queue.isIdle());
        QCOMPARE(image->textRecognition(), Recognition::NotRun);
    }

    // A file that cannot be read is marked, so that it is not read again at every opening.
    void unreadableFileIsMarked()
    {
        RecognitionFixture fixture;
        const std::shared_ptr<VelloraDocument> broken =
            fixture.import({{u"broken.png"_s, scanBytes().left(60)}}).value(0);
        TextRecognitionQueue queue(fixture.document);
        QCOMPARE(queue.queueRecords({broken}, Scope::Pending), 1);
        QTRY_VERIFY_WITH_TIMEOUT(queue.isIdle(), RecognitionTimeout);
        // A file that could not be read is recorded as NothingFound, so Pending no longer selects
        // it, as the next check confirms.
        QCOMPARE(broken->textRecognition(), Recognition::NothingFound);
        QCOMPARE(queue.queueRecords({broken}, Scope::Pending), 0);
    }

    void whatNeedsRecognition_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("all");

        const int notRun = int(Recognition::NotRun);
        // Pending selects only images and PDFs that have no usable text and were never run. All
        // also takes back images that were run before, whatever the result.
        QTest::newRow("scan never read") << u"jpg"_s << QString() << notRun << true << true;
        // A PDF whose text is only line breaks counts as having no text.
        QTest::newRow("PDF whose pages are blank lines") << u"pdf"_s << u"\n\n"_s << notRun << true << true;
        // A PDF with text of its own is skipped by both scopes.
        QTest::newRow("PDF with its own text") << u"pdf"_s << u"Angebot"_s << notRun << false << false;
        QTest::newRow("recognised before")
            << u"png"_s << u"Rechnung"_s << int(Recognition::Recognized) << false << true;
        QTest::newRow("read without text")
            << u"png"_s << QString() << int(Recognition::NothingFound) << false << true;
        // A text file is never a candidate.
        QTest::newRow("text file") << u"txt"_s << QString() << notRun << false << false;
    }

    void whatNeedsRecognition()
    {
        QFETCH(QString, extension);
        QFETCH(QString, text);
        QFETCH(int, state);
        QFETCH(bool, pending);
        QFETCH(bool, all);

        const auto record = VelloraDocument::create();
        record->setExtension(extension);
        record->setContentString(text);
        // A new record starts as NotRun, so only the other states are set explicitly.
        if (state != int(Recognition::NotRun))
            record->setTextRecognition(Recognition(state));
        QCOMPARE(TextRecognitionQueue::needsRecognition(*record, Scope::Pending), pending);
        QCOMPARE(TextRecognitionQueue::needsRecognition(*record, Scope::All), all);
    }
};

QTEST_MAIN(TestTextRecognitionQueue)
#include "tst_textrecognitionqueue.moc"
