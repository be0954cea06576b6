/*
 * Checks auditLogText, which renders one record and action as log text, and
 * createLogObjectForDocument, which appends such text to the container's log. The text depends on
 * the time stamp. From a cut-over local day on, it begins with the time and action; before that
 * day it carries the tampering notice instead. initTestCase fixes the process time zone so that
 * the day boundary is tested away from UTC. The later cases cover absent values, unknown kinds and
 * appending without marking changes.
 */
#include "integrity/auditlog.h"
#include "localize/localizedstring.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloralogobject.h"
#include "package/document.h"
#include "values/date.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Builds the stamp from a local wall-clock time. The result is dereferenced without a check, so
// fromDateTime must accept every date used here.
Date localTime(int year, int month, int day, int hour, int minute)
{
    return *Date::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::systemTimeZone()));
}

// Fixed values, so the text lines can be compared exactly.
std::shared_ptr<VelloraDocument> sampleRecord()
{
    auto record = VelloraDocument::create();
    record->setName(u"Scan 17"_s);
    record->setTitle(u"Tankquittung"_s);
    record->setFileKind(u"PDF document"_s);
    record->setFileSize(qint64(1024));
    return record;
}

} // namespace

class TestAuditLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The cut-over day is a local day: test it where local time is not UTC.
        qputenv("TZ", "Europe/Berlin");
        // tzset makes the C library take up the new TZ for the rest of the process.
        tzset();
    }

    void cutOverDay_data()
    {
        QTest::addColumn<Date>("timeStamp");
        QTest::addColumn<bool>("tampered");
        // The last minute of 24 September, local time, still counts as tampered; the first instant
        // of the 25th does not.
        QTest::newRow("one minute before") << localTime(2020, 9, 24, 23, 59) << true;
        QTest::newRow("the first instant") << localTime(2020, 9, 25, 0, 0) << false;
        // A zero stamp lies before the cut-over day.
        QTest::newRow("the epoch of the archive format") << Date(0.0) << true;
        QTest::newRow("today") << Date::now() << false;
    }

    void cutOverDay()
    {
        QFETCH(Date, timeStamp);
        QFETCH(bool, tampered);
        const QString text = auditLogText(*sampleRecord(), AuditLogCreated, timeStamp);
        QCOMPARE(text.contains(u"DATE STAMP TAMPERED WITH."_s), tampered);
        QCOMPARE(text.contains(localizedString(u"LOG_TIME"_s)), !tampered);
    }

    void fullText()
    {
        const auto record = sampleRecord();
        const Date stamp = localTime(2026, 12, 12, 9, 30);
        const QStringList lines = auditLogText(*record, AuditLogDeleted, stamp).split(u'\n');
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.at(0), u"\t%1: %2 (%3)"_s.arg(localizedString(u"LOG_TIME"_s),
                                                     Document::shortDateFormatter().format(stamp),
                                                     localizedString(u"LOG_ACTION_DELETED"_s)));
        QCOMPARE(lines.at(1), u"\tID: "_s + record->uniqueID());
        QCOMPARE(lines.at(5), u"\t%1: Scan 17"_s.arg(localizedString(u"LOG_ORIGINAL_NAME"_s)));
        QCOMPARE(lines.at(6), u"\t%1: Tankquittung"_s.arg(localizedString(u"LOG_CURRENT_TITLE"_s)));
        QCOMPARE(lines.at(8), u"\t%1: 1024 bytes"_s.arg(localizedString(u"LOG_FILE_SIZE"_s)));
        QCOMPARE(lines.at(9), QString());
    }

    void tamperedText()
    {
        const auto record = sampleRecord();
        // A 2019 stamp falls before the cut-over, so the notice replaces the time line, and the
        // size and kind lines are absent.
        const QString text = auditLogText(*record, AuditLogCreated, localTime(2019, 1, 1, 12, 0));
        QCOMPARE(text,
                 u"\tID: "_s + record->uniqueID() +
                     u"\n\nFILE ITSELF MAY BE VALID.\nDATE STAMP TAMPERED WITH.\nCOMPLIANCE WITH GoBD AND "
                     "OTHER LEGAL REQUIREMENTS NOT GUARANTEED.\n\n\t"_s +
                     localizedString(u"LOG_ORIGINAL_NAME"_s) + u": Scan 17\n\t"_s +
                     localizedString(u"LOG_CURRENT_TITLE"_s) + u": Tankquittung\n"_s);
    }

    void absentValuesPrintAsNull()
    {
        // createForRestoring leaves the ID and size unset, and both print as (null).
        const auto record = VelloraDocument::createForRestoring();
        const QString text = auditLogText(*record, AuditLogCreated, Date::now());
        QVERIFY(text.contains(u"\tID: (null)\n"_s));
        QVERIFY(text.contains(localizedString(u"LOG_FILE_SIZE"_s) + u": (null) bytes\n"_s));
    }

    void unknownKindsReadAsCreated()
    {
        // Kind 7 is not one the text knows, so its first line ends as for a created record.
        const QString text = auditLogText(*sampleRecord(), 7, Date::now());
        QVERIFY(
            text.split(u'\n').constFirst().endsWith(u'(' + localizedString(u"LOG_ACTION_CREATED"_s) + u')'));
    }

    void entriesAreAppendedWithoutMarkingChanges()
    {
        Document document;
        document.createInitialData();
        document.setParents();
        const auto record = sampleRecord();
        createLogObjectForDocument(document, *record, AuditLogCreated);
        createLogObjectForDocument(document, *record, 7);
        const VelloraLogObjectList entries = document.container()->logEntries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->objectUniqueID(), record->uniqueID());
        QCOMPARE(entries.at(1)->logKind(), 7);
        // Log entries are appended under no parent object.
        QCOMPARE(entries.at(0)->parent(), nullptr);
        QVERIFY(entries.at(0)->logText().contains(u"Tankquittung"_s));

        // The text keeps the record as it was.
        record->setTitle(u"Umbenannt"_s);
        // The text was fixed when the entry was created, so renaming the record later leaves it
        // unchanged.
        QVERIFY(entries.at(0)->logText().contains(u"Tankquittung"_s));
        // Gives any deferred change notice time to arrive before the dirty flag is checked.
        QTest::qWait(10);
        QVERIFY(!document.isDirty());

        // The log grows where it lies; a list taken before stays as it was.
        createLogObjectForDocument(document, *record, AuditLogDeleted);
        // entries holds its own list, which the new entry does not reach.
        QCOMPARE(entries.size(), 2);
        const VelloraLogObjectList grown = document.container()->logEntries();
        QCOMPARE(grown.size(), 3);
        QCOMPARE(grown.mid(0, 2), entries);
        QCOMPARE(grown.at(2)->logKind(), AuditLogDeleted);
    }

    void entryStartsAnAbsentLog()
    {
        Document document;
        document.createInitialData();
        // Clears the log field, so the first entry has to create the log.
        document.container()->setFieldValue(VelloraContainer::Logs, QVariant());
        QVERIFY(!document.container()->logs().isValid());
        createLogObjectForDocument(document, *sampleRecord(), AuditLogCreated);
        QCOMPARE(document.container()->logEntries().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAuditLog)
#include "tst_auditlog.moc"
