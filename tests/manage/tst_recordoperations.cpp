/*
 * Tests the record actions of MainView on a RecordsFixture: editing, deleting, naming and writing
 * an exported file copy. The fake UI supplies the selection, queued alert answers and a save
 * location, and records beeps, alerts, the sheet's record and the save panel's title and proposed
 * name. Checks read the group's documents, the container's log entries, the dirty state and files
 * on disk, with localizedString giving the expected alert texts.
 */
#include "recordsfixture.h"

#include "localize/localizedstring.h"
#include "manage/exportfile.h"
#include "model/velloralogobject.h"
#include "platform/system/filetags.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRecordOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("VELLORA_TIME_SCALE", "0.001"); }

    void editOpensTheSheetWithoutCancel()
    {
        RecordsFixture fixture;
        // Without a selection, edit beeps and opens no sheet.
        fixture.mainView.editDocument();
        QCOMPARE(fixture.ui.beeps, 1);
        QVERIFY(!fixture.ui.sheetRecord);

        const auto record = fixture.addRecord(u"Beleg.txt"_s, "Beleg");
        QVERIFY(record);
        fixture.ui.selected = record;
        fixture.mainView.editDocument();
        QCOMPARE(fixture.ui.sheetRecord, record);
        QVERIFY(fixture.ui.cancelButtonHidden);
        // Closing the sheet after an edit logs the record like a new one.
        fixture.mainView.closeAddDocumentSheet();
        const VelloraLogObjectList entries = fixture.document.container()->logEntries();
        QCOMPARE(entries.size(), 1);
        // The edit is logged with logKind 0; a deletion below is logged with 1.
        QCOMPARE(entries.constFirst()->logKind(), 0);
        QCOMPARE(entries.constFirst()->objectUniqueID(), record->uniqueID());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("recordLocked");
        QTest::addColumn<bool>("groupLocked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");

        // answer is the button the fake alert returns. A locked record or group gets a one-button
        // critical alert instead, so nothing is deleted whatever the answer.
        QTest::newRow("OK") << false << false << AlertFirstButtonReturn << true;
        QTest::newRow("Cancel") << false << false << AlertSecondButtonReturn << false;
        QTest::newRow("locked record") << true << false << AlertFirstButtonReturn << false;
        QTest::newRow("locked group") << false << true << AlertFirstButtonReturn << false;
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, recordLocked);
        QFETCH(bool, groupLocked);
        QFETCH(int, answer);
        QFETCH(bool, deleted);

        RecordsFixture fixture;
        const auto kept = fixture.addRecord(u"Bleibt.txt"_s, "bleibt");
        const auto record = fixture.addRecord(u"Weg.txt"_s, "weg");
        QVERIFY(kept && record);
        record->setIsLocked(recordLocked);
        fixture.group->setIsLocked(groupLocked);
        // Marking the document autosaved clears the changes left by addRecord, so isDirty
        // afterward reflects only the deletion.
        fixture.document.updateChangeCount(Document::ChangeAutosaved);
        fixture.ui.selected = record;
        // One queued answer for the single alert shown.
        fixture.ui.alertAnswers = {answer};
        QSignalSpy counts(&fixture.mainView, &MainView::documentCountChanged);

        fixture.mainView.deleteDocument();

        QCOMPARE(fixture.ui.alerts.size(), 1);
        const AlertRequest &alert = fixture.ui.alerts.constFirst();
        if (recordLocked || groupLocked) {
            QCOMPARE(alert.style, AlertRequest::Style::Critical);
            QCOMPARE(alert.text, localizedString(u"DELETE_DOCUMENT_IMPOSSIBLE_ALERT"_s));
            QCOMPARE(alert.buttons.size(), 1);
        } else {
            QCOMPARE(alert.style, AlertRequest::Style::Warning);
            QCOMPARE(alert.title, localizedString(u"Delete Document"_s));
            QCOMPARE(alert.buttons, (QStringList{localizedString(u"OK"_s), localizedString(u"Cancel"_s)}));
        }
        const VelloraDocumentList expected =
            deleted ? VelloraDocumentList{kept} : VelloraDocumentList{kept, record};
        QCOMPARE(fixture.group->documents(), expected);
        QCOMPARE(counts.size(), deleted ? 1 : 0);
        QCOMPARE(fixture.document.isDirty(), deleted);
        const VelloraLogObjectList entries = fixture.document.container()->logEntries();
        QCOMPARE(entries.size(), deleted ? 1 : 0);
        if (!deleted) {
            // A kept record leaves nothing queued for deletion.
            QVERIFY(fixture.document.deleteIDSArray().isEmpty());
            return;
        }
        QCOMPARE(entries.constFirst()->logKind(), 1);
        QCOMPARE(entries.constFirst()->objectUniqueID(), record->uniqueID());
        // The deleted record is no longer selected.
        QVERIFY(!fixture.ui.selected);
        // The stored folder leaves the package with the next save, the other record's stays.
        const QString folder = QFileInfo(record->fileURL()).absolutePath();
        QString error;
        QVERIFY2(fixture.document.saveDocument(&error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFileInfo::exists(kept->fileURL()));
    }

    void exportedCopyNames_data()
    {
        QTest::addColumn<QString>("slip");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");

        // Names are the label in parentheses, then the slip number with slashes dropped, an
        // underscore, the name, a dot and the extension: RE 2024/7, Invoice and pdf give (label)
        // RE 20247_Invoice.pdf. An empty slip drops the underscore and an empty extension drops
        // the dot.
        const QString label = localizedString(u"FILE_COPY_LABEL"_s);
        QTest::newRow("voucher number")
            << u"RE 2024/7"_s << u"Invoice"_s << u"pdf"_s << u"(%1) RE 20247_Invoice.pdf"_s.arg(label);
        QTest::newRow("no voucher number")
            << QString() << u"Invoice"_s << u"pdf"_s << u"(%1) Invoice.pdf"_s.arg(label);
        QTest::newRow("no extension")
            << u"7"_s << u"Liesmich"_s << QString() << u"(%1) 7_Liesmich"_s.arg(label);
        // A damaged archive's name must not lead out of the export folder.
        QTest::newRow("slash in the name")
            << QString() << u"../../etc/x"_s << u"p/df"_s << u"(%1) .._.._etc_x.p_df"_s.arg(label);
    }

    void exportedCopyNames()
    {
        QFETCH(QString, slip);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        const auto record = VelloraDocument::create();
        record->setSlipNumber(slip);
        record->setName(name);
        record->setExtension(extension);
        // numbered(1) is the form the save panel is expected to propose in
        // fileCopyIsTheStoredFile.
        QCOMPARE(exportedCopyName(*record).numbered(1), expected);
    }

    void fileCopyIsTheStoredFile_data()
    {
        QTest::addColumn<bool>("writeFinderTags");
        QTest::newRow("with tags") << true;
        QTest::newRow("without tags") << false;
    }

    void fileCopyIsTheStoredFile()
    {
        QFETCH(bool, writeFinderTags);
        RecordsFixture fixture;
        // The explicit length keeps the bytes after the embedded zero, so binary content is
        // checked too.
        const QByteArray bytes("%PDF-1.4 Rechnung\n\0\xff", 21);
        const auto record =
            fixture.addRecord(u"Invoice.pdf"_s, bytes, u"RE 2024/7"_s, {u"Steuer"_s, u"2024"_s});
        QVERIFY(record);
        fixture.settings().setWriteFinderTags(writeFinderTags);
        fixture.ui.selected = record;
        // An existing file is replaced: the save panel has asked.
        const QString target = fixture.file(u"out/copy.pdf"_s, "older and longer content");
        fixture.ui.saveLocation = target;

        fixture.mainView.createFileCopy();

        QVERIFY(fixture.ui.alerts.isEmpty());
        QCOMPARE(fixture.ui.savePanelTitle, localizedString(u"Export File Copy"_s));
        QCOMPARE(fixture.ui.proposedSaveName, exportedCopyName(*record).numbered(1));
        QCOMPARE(RecordsFixture::contents(target), bytes);
        const QStringList expectedTags = writeFinderTags ? record->tags() : QStringList();
        QTest::qWait(20);
        // value_or turns an unreadable tag set into a list that matches neither expected case.
        QCOMPARE(readFileTags(target).value_or(QStringList{u"unreadable"_s}), expectedTags);
        // Listing hidden files too shows that no temporary file is left beside the copy.
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"copy.pdf"_s});
        // Exporting a copy writes no log entry.
        QVERIFY(fixture.document.container()->logEntries().isEmpty());
    }

    void fileCopyFailures_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("alertText");

        // damage picks the failure: a removed stored file, a damaged one, a save location below a
        // plain file, or a cancelled save panel, given as an empty optional and expecting no
        // alert.
        QTest::newRow("missing") << u"missing"_s << localizedString(u"File not found."_s);
        QTest::newRow("altered") << u"altered"_s << localizedString(u"File appears to be corrupted."_s);
        QTest::newRow("unwritable") << u"below a file"_s << localizedString(u"FILE_COPY_NOT_WRITTEN_ALERT"_s);
        QTest::newRow("cancelled") << u"cancel"_s << QString();
    }

    void fileCopyFailures()
    {
        QFETCH(QString, damage);
        QFETCH(QString, alertText);
        RecordsFixture fixture;
        const auto record = fixture.addRecord(u"Invoice.pdf"_s, "Rechnung");
        QVERIFY(record);
        fixture.ui.selected = record;
        const QString blocker = fixture.file(u"blocker"_s, "a file, no folder");
        fixture.ui.saveLocation = damage == u"below a file" ? blocker + u"/copy.pdf"_s
                                  : damage == u"cancel"     ? std::optional<QString>()
                                                            : fixture.dir.filePath(u"copy.pdf"_s);
        if (damage == u"missing")
            QVERIFY(QFile::remove(record->fileURL()));
        if (damage == u"altered")
            QVERIFY(RecordsFixture::alterStoredFile(*record));

        fixture.mainView.createFileCopy();

        // Alert texts are compared by their start only.
        QCOMPARE(fixture.ui.alerts.size(), alertText.isEmpty() ? 0 : 1);
        if (!alertText.isEmpty()) {
            QCOMPARE(fixture.ui.alerts.constFirst().title, localizedString(u"Error!"_s));
            QVERIFY2(fixture.ui.alerts.constFirst().text.startsWith(alertText),
                     qPrintable(fixture.ui.alerts.constFirst().text));
        }
        // A damaged file is refused before the save panel is shown.
        QCOMPARE(fixture.ui.savePanelTitle.isEmpty(), damage == u"missing" || damage == u"altered");
        // No case leaves a copy at the plain save location.
        QVERIFY(!QFileInfo::exists(fixture.dir.filePath(u"copy.pdf"_s)));
    }
};

QTEST_MAIN(TestRecordOperations)
#include "tst_recordoperations.moc"
