/*
 * Tests velloraForURL, which turns a file path into a record of the fixture's document, and
 * takeNextVoucherNumber. Each test uses a fresh ImportFixture and its settings. The checks cover
 * the record's names, size, text, salted MD5 string, package paths, lock state and tags, plus the
 * package entry written under Files/<uniqueID>, whose decoded data and preview must match the file
 * and its PNG sibling.
 */
#include "importfixture.h"

#include "manage/recordbuilder.h"
#include "model/packageentry.h"
#include "model/velloradocument.h"
#include "platform/system/filetags.h"
#include "values/md5.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRecordBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("VELLORA_TIME_SCALE", "0.001"); }

    void recordOfAFile()
    {
        ImportFixture fixture;
        QVERIFY(fixture.saved);
        const QByteArray bytes = "Beleg 4711\nSumme 12,50 EUR\n";
        const QString path = fixture.file(u"Report.final.txt"_s, bytes);
        QString error;
        const auto record = velloraForURL(fixture.document, path, fixture.group, &error);
        QVERIFY2(record, qPrintable(error));

        // Only the last suffix is split off: Report.final.txt gives name Report.final and
        // extension txt.
        QCOMPARE(record->name(), u"Report.final"_s);
        QCOMPARE(record->title(), u"Report.final"_s);
        QCOMPARE(record->extension(), u"txt"_s);
        QCOMPARE(record->fileSize(), QVariant(qint64(bytes.size())));
        QVERIFY(!record->fileKind().isEmpty());
        QCOMPARE(record->contentString(), QString::fromUtf8(bytes));
        // string is the MD5 of the file's bytes salted with the document's sealSalt.
        QCOMPARE(record->string(), saltedMd5String(bytes, fixture.document.sealSalt()));
        QCOMPARE(record->path(), u"Files/"_s + record->uniqueID() + u"/Report.final"_s);
        QCOMPARE(record->iconPath(), record->path() + u".png"_s);
        QVERIFY(record->isLocked()); // new records start locked by default
        QCOMPARE(record->parent(), fixture.group.get());
        QVERIFY(fixture.group->documents().isEmpty()); // it joins no group by itself

        // Each record gets its own folder, named by its unique ID, holding the stored file and a
        // .png preview beside it.
        const vellora::FileWrapper::Pointer folder =
            fixture.document.filesFileWrapper()->child(record->uniqueID());
        QVERIFY(folder);
        QCOMPARE(folder->children().keys(), (QStringList{u"Report.final"_s, u"Report.final.png"_s}));
        const std::optional<PackageEntry> entry =
            decodePackageEntry(*folder->child(u"Report.final"_s)->contents());
        QVERIFY(entry);
        QCOMPARE(entry->data, bytes);
        QCOMPARE(entry->quickLook, *folder->child(u"Report.final.png"_s)->contents());
        QVERIFY(entry->quickLook.startsWith("\x89PNG"));
        QVERIFY(entry->fileIcon);
    }

    void extensionsAreComparedExactly()
    {
        ImportFixture fixture;
        const auto record =
            velloraForURL(fixture.document, fixture.file(u"Scan.TXT"_s, "text"), fixture.group, nullptr);
        QVERIFY(record);
        // Upper case TXT is kept as is and yields no extracted text, while the hash is still
        // computed.
        QCOMPARE(record->extension(), u"TXT"_s);
        QVERIFY(record->contentString().isEmpty());
        QVERIFY(!record->string().isEmpty());
    }

    void sameFileTwiceGivesTwoRecords()
    {
        ImportFixture fixture;
        const QString path = fixture.file(u"same.txt"_s, "bytes");
        // One path imported twice gives two records with distinct ids and equal hashes.
        const auto first = velloraForURL(fixture.document, path, fixture.group, nullptr);
        const auto second = velloraForURL(fixture.document, path, fixture.group, nullptr);
        QVERIFY(first && second);
        QVERIFY(first->uniqueID() != second->uniqueID());
        QCOMPARE(first->string(), second->string());
    }

    void tagsFollowTheSetting_data()
    {
        QTest::addColumn<bool>("readTags");
        QTest::newRow("read") << true;
        QTest::newRow("ignored") << false;
    }

    void tagsFollowTheSetting()
    {
        QFETCH(bool, readTags);
        ImportFixture fixture;
        fixture.settings().setReadFinderTags(readTags);
        const QString path = fixture.file(u"tagged.txt"_s, "x");
        // Where tags cannot be written the test is skipped rather than failed.
        if (!writeFileTags(path, {u"Steuer"_s, u"Kfz"_s}))
            QSKIP("this file system keeps no extended attributes");
        const auto record = velloraForURL(fixture.document, path, fixture.group, nullptr);
        QVERIFY(record);
        QCOMPARE(record->tags(), (readTags ? QStringList{u"Steuer"_s, u"Kfz"_s} : QStringList()));
    }

    void unlockedWhenTheSettingIsOff()
    {
        ImportFixture fixture;
        fixture.settings().setAutoLockDocuments(false);
        const auto record =
            velloraForURL(fixture.document, fixture.file(u"a.txt"_s, "a"), fixture.group, nullptr);
        QVERIFY(record);
        QVERIFY(!record->isLocked());
    }

    void fileThatCannotBeReadIsNotArchived()
    {
        ImportFixture fixture;
        QString error;
        // A missing file returns no record, fills error and leaves the Files folder empty.
        QVERIFY(!velloraForURL(fixture.document, fixture.dir.filePath(u"gone.pdf"_s), fixture.group, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(fixture.document.filesFileWrapper()->children().isEmpty());
    }

    void voucherNumbers()
    {
        ImportFixture fixture;
        fixture.settings().setVoucherPrefix(u"RE-"_s);
        fixture.settings().setVoucherNumber(17);
        fixture.settings().setVoucherSuffix(u"/24"_s);
        // Prefix, number and suffix are joined and the stored number advances by one: 17 gives
        // RE-17/24 and leaves 18.
        QCOMPARE(takeNextVoucherNumber(fixture.document), u"RE-17/24"_s);
        QCOMPARE(fixture.settings().voucherNumber(), 18);
    }
};

QTEST_MAIN(TestRecordBuilder)
#include "tst_recordbuilder.moc"
