/*
 * Checks archive verification against damage done on disk to a saved archive. StoredArchive builds
 * an archive of three records, saves it into a temporary folder and opens it again, so every test
 * works on real stored entry files. Its database() returns the stored database bytes, optionally
 * edited, and verify() passes them to verifyArchive with the document's seal salt and package
 * path. The damage test is data-driven: each row names damages that are applied either to the
 * decoded database before it is encoded again or to entry files on disk, together with an expected
 * report. Other tests drive IntegrityVerifier, which runs asynchronously, and check that leftover
 * folders are reported as notes.
 */
#include "../package/fakeui.h"

#include "integrity/integrityverifier.h"
#include "integrity/verification.h"
#include "localize/localizedstring.h"
#include "model/packageentry.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/databasefile.h"
#include "package/document.h"
#include "values/dateformatters.h"
#include "values/md5.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using vellora::FileWrapper;

namespace {

// Written into the database as a recorded seal mismatch and also built into the expected report
// text, so both sides use the same date and host.
const Date mismatchDate(787000000.0);
const QString mismatchHost = QStringLiteral("buero-pc (Erika Mustermann)");

// An archive of three records, saved and opened again, whose stored files can be damaged on disk.
struct StoredArchive
{
    // Declared first, so it is destroyed last, after the document that has files inside it.
    QTemporaryDir dir;
    FakeUi ui;
    Document document;
    VelloraDocumentList records;
    // Stays false if the save or the reopen fails; tests check it before relying on `records`.
    bool saved = false;

    StoredArchive()
    {
        {
            Document created;
            created.windowControllerDidLoadNib(&ui);
            auto group = VelloraGroup::create();
            group->setParent(created.container().get());
            created.container()->setGroups({group});
            VelloraDocumentList added;
            for (const QString &name : {u"eins"_s, u"zwei"_s, u"drei"_s})
                added.append(addRecord(created, group, name, name.toUtf8().repeated(100)));
            group->setDocuments(added);
            QString error;
            // If the save fails, the constructor returns with `saved` still false and `records`
            // empty.
            if (!created.saveToURL(dir.filePath(u"A.vlrdoc"_s), &error))
                return;
        }
        // The UI is set before the read, and the window-controller hook runs only after the file
        // has been read.
        document.setUi(&ui);
        DocumentError error;
        saved = document.readFromURL(dir.filePath(u"A.vlrdoc"_s), u"Vellora Document"_s, &error);
        document.windowControllerDidLoadNib(&ui);
        // The reopened records, addressed by index 0 to 2; every test that uses them expects
        // three.
        records = document.allDocuments();
    }

    // The record's string is the MD5 of `bytes` salted with the document's seal salt, which is
    // what a one-byte change in the stored entry must contradict.
    static std::shared_ptr<VelloraDocument> addRecord(Document &document,
                                                      const std::shared_ptr<VelloraGroup> &group,
                                                      const QString &name, const QByteArray &bytes)
    {
        auto record = VelloraDocument::create();
        record->setName(name);
        // A package-relative path such as Files/<uniqueID>/eins; entryPath puts the package path
        // in front of it to reach the file on disk.
        record->setPath(u"Files/%1/%2"_s.arg(record->uniqueID(), name));
        record->setString(saltedMd5String(bytes, document.sealSalt()));
        record->setParent(group.get());
        // Each record's folder holds the encoded entry under the record's name, plus a second file
        // with a .png suffix.
        auto folder = FileWrapper::directory();
        (void)folder->addChild(name, FileWrapper::regularFile(encodePackageEntry({bytes, "png", {}})));
        (void)folder->addChild(name + u".png"_s, FileWrapper::regularFile("png"));
        document.checkForFilesWrapper();
        (void)document.filesFileWrapper()->addChild(record->uniqueID(), folder);
        return record;
    }

    // The database file as stored, changed by `edit`.
    QByteArray database(const std::function<void(DatabaseFile &)> &edit = {}) const
    {
        // If there is no stored database or it cannot be decoded, the result is empty, and
        // damage() fails on that.
        const std::optional<QByteArray> bytes = document.storedDatabase()->contents();
        std::optional<DatabaseFile> decoded = bytes ? decodeDatabaseFile(*bytes, nullptr) : std::nullopt;
        if (!decoded)
            return {};
        // The edit works on the decoded struct, so after encoding, the bytes differ from the
        // stored ones only by what `edit` changed.
        if (edit)
            edit(*decoded);
        return encodeDatabaseFile(*decoded, nullptr);
    }

    QString entryPath(int index) const { return document.packagePath() + u'/' + records.at(index)->path(); }

    VerificationReport verify(const QByteArray &database) const
    {
        // The database is wrapped as an in-memory file, while the entries are still read from the
        // package folder on disk.
        return verifyArchive(FileWrapper::regularFile(database), document.sealSalt(), document.packagePath());
    }
};

} // namespace

class TestVerification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VELLORA_TIME_SCALE", "0.001");
        // Qt's test mode redirects standard paths to test locations, so the integrity log and
        // settings stay out of the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
    }

    void damage_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("verdict");

        // A missing entry is reported as the label, two spaces, then the entry path and a blank
        // line; the {n} markers are replaced with paths in damage().
        const QString missing = localizedString(u"INTEGRITY_LOG_MISSING_FAIL"_s) + u"  "_s;
        const QString corrupted = localizedString(u"INTEGRITY_LOG_CORRUPTED_FAIL"_s);
        // Verdicts are compared as the raw keys returned by verdictKey, not as localized text.
        const QString valid = u"INTEGRITY_STRING_DATABASE_VALID"_s;
        const QString corrupt = u"INTEGRITY_STRING_DATABASE_CORRUPT"_s;
        // The header for a recorded mismatch: the label, the formatted date and the host, each
        // separated by two spaces, then a blank line; it comes before any failures.
        const QString recorded = localizedString(u"INTEGRITY_LOG_SEAL_MISMATCH_FOUND"_s) + u"  "_s +
                                 shortDateTimeFormatter().format(mismatchDate) + u"  "_s + mismatchHost +
                                 u"\n\n"_s;
        QTest::newRow("intact") << u"none"_s << QString() << valid;
        QTest::newRow("sealed bytes altered")
            << u"seal"_s << localizedString(u"INTEGRITY_LOG_DATABASE_FAIL"_s) << corrupt;
        QTest::newRow("entry deleted") << u"delete"_s << missing + u"{1}\n\n"_s << corrupt;
        // The records checked are those the seal vouches for, whatever the tree in memory holds.
        QTest::newRow("entry deleted, tree in memory replaced")
            << u"delete, memory"_s << missing + u"{1}\n\n"_s << corrupt;
        QTest::newRow("entry replaced by a folder") << u"folder"_s << missing + u"{1}\n\n"_s << corrupt;
        QTest::newRow("entry replaced by a FIFO") << u"fifo"_s << missing + u"{1}\n\n"_s << corrupt;
        QTest::newRow("entry no keyed archive") << u"garbage"_s << corrupted + u"  {1}\n\n"_s << corrupt;
        QTest::newRow("one byte of the file altered") << u"byte"_s << corrupted + u": {1}\n\n"_s << corrupt;
        // Record 0 is deleted and record 2 altered, and the report lists the missing entry first.
        QTest::newRow("two records damaged, in record order")
            << u"two"_s << missing + u"{0}\n\n"_s + corrupted + u": {2}\n\n"_s << corrupt;
        // Sealed anew since, the archive still tells that it was changed outside the program.
        QTest::newRow("seal mismatch recorded")
            << u"recorded"_s << recorded << u"INTEGRITY_STRING_CHANGED_OUTSIDE"_s;
        QTest::newRow("seal mismatch recorded, one byte altered")
            << u"recorded, byte"_s << recorded + corrupted + u": {1}\n\n"_s << corrupt;
        QTest::newRow("seal mismatch recorded, sealed bytes altered")
            << u"recorded, seal"_s << recorded + localizedString(u"INTEGRITY_LOG_DATABASE_FAIL"_s) << corrupt;
    }

    void damage()
    {
        QFETCH(QString, damage);
        QFETCH(QString, report);
        QFETCH(QString, verdict);
        StoredArchive archive;
        QVERIFY(archive.saved);
        QCOMPARE(archive.records.size(), 3);
        // Replaces the first byte of the first occurrence of the record's name in its entry file
        // with 'X', for example the 'z' of record 1's "zwei".
        const auto alterByte = [&](int index) {
            QFile file(archive.entryPath(index));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            file.close();
            const qsizetype at = bytes.indexOf(archive.records.at(index)->name().toUtf8());
            QVERIFY(at >= 0);
            bytes[at] = 'X';
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        const QStringList damages = damage.split(u", "_s);
        // "recorded" stores one seal mismatch. "seal" flips the lowest bit of the middle byte of
        // companyData; for a size of 64, that is byte 32.
        QByteArray database = archive.database([&damages](DatabaseFile &stored) {
            if (damages.contains(u"recorded"))
                stored.sealMismatches = {{mismatchDate, mismatchHost}};
            if (damages.contains(u"seal"))
                stored.companyData[stored.companyData.size() / 2] =
                    char(stored.companyData[stored.companyData.size() / 2] ^ 1);
        });
        QVERIFY(!database.isEmpty());
        // The tree in memory is replaced only after the database bytes were taken, so verification
        // must go by the sealed database, not by the document's current records.
        if (damages.contains(u"memory"))
            archive.document.createInitialData();
        // At most one on-disk damage is applied per row; combined rows such as "delete, memory" or
        // "recorded, byte" match exactly one branch here.
        if (damages.contains(u"delete")) {
            QVERIFY(QFile::remove(archive.entryPath(1)));
        } else if (damages.contains(u"folder")) {
            QVERIFY(QFile::remove(archive.entryPath(1)));
            QVERIFY(QDir().mkdir(archive.entryPath(1)));
        } else if (damages.contains(u"fifo")) {
            QVERIFY(QFile::remove(archive.entryPath(1)));
            // mkfifo returns 0 on success; the FIFO keeps the entry's name but is not a regular
            // file.
            QCOMPARE(::mkfifo(QFile::encodeName(archive.entryPath(1)).constData(), 0600), 0);
        } else if (damages.contains(u"garbage")) {
            QFile file(archive.entryPath(1));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("no archive");
        } else if (damages.contains(u"byte")) {
            alterByte(1);
        } else if (damages.contains(u"two")) {
            QVERIFY(QFile::remove(archive.entryPath(0)));
            alterByte(2);
        }
        // For example, "{1}" becomes the path of records.at(1), so the expected text matches
        // whatever unique IDs this run produced.
        for (int i = 0; i < archive.records.size(); ++i)
            report.replace(u'{' + QString::number(i) + u'}', archive.records.at(i)->path());

        const VerificationReport result = archive.verify(database);
        // The archive counts as intact exactly when the expected failure text is empty.
        QCOMPARE(result.intact, report.isEmpty());
        QCOMPARE(result.failureText, report);
        QCOMPARE(verdictKey(result), verdict);
        // No row makes the database unreadable, not even the rows that alter the sealed bytes.
        QVERIFY(!result.unreadable);
    }

    void verifierReportsAndWritesTheLog()
    {
        StoredArchive archive;
        // Validation must be enabled here; newArchiveCannotBeVerifiedYet covers the disabled case.
        archive.document.preferences()->setValidationPosssible(true);
        IntegrityVerifier verifier(archive.document);
        const QString log = IntegrityVerifier::integrityLogPath();
        QDir().mkpath(QFileInfo(log).absolutePath());
        // A log from an earlier run is put in place to show that a successful check leaves it
        // alone.
        QFile previous(log);
        QVERIFY(previous.open(QIODevice::WriteOnly | QIODevice::Truncate));
        previous.write("an earlier log");
        previous.close();

        verifier.validateIntegrety();
        // validateIntegrety returns while the check is still running; the QTRY macro then polls
        // until it finishes.
        QVERIFY(verifier.isValidating());
        QTRY_VERIFY(!verifier.isValidating());
        QVERIFY(verifier.isDataInteger());
        QCOMPARE(verifier.integrityString(), localizedString(u"INTEGRITY_STRING_DATABASE_VALID"_s));
        QCOMPARE(archive.document.integrityString(), verifier.integrityString());
        QVERIFY(previous.open(QIODevice::ReadOnly));
        QCOMPARE(previous.readAll(), QByteArray("an earlier log")); // untouched on success
        previous.close();

        // Removing record 2's entry makes the second run fail and write the log.
        QVERIFY(QFile::remove(archive.entryPath(2)));
        verifier.validateIntegrety();
        QTRY_VERIFY(!verifier.isValidating());
        QVERIFY(!verifier.isDataInteger());
        QCOMPARE(verifier.integrityString(), localizedString(u"INTEGRITY_STRING_DATABASE_CORRUPT"_s));
        const auto logText = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // The whole log is compared, so the earlier text must have been replaced, not appended to.
        QTRY_COMPARE(logText(), localizedString(u"INTEGRITY_LOG_MISSING_FAIL"_s) + u"  "_s +
                                    archive.records.at(2)->path() + u"\n\n"_s);
    }

    void newArchiveCannotBeVerifiedYet()
    {
        StoredArchive archive;
        archive.document.preferences()->setValidationPosssible(false);
        IntegrityVerifier verifier(archive.document);
        verifier.validateIntegrety();
        // Right after the call, the string reads as validating; with validation not possible, it
        // later changes to the new-archive text instead of a verdict.
        QCOMPARE(verifier.integrityString(), localizedString(u"INTEGRITY_STRING_VALIDATING"_s));
        QTRY_COMPARE(verifier.integrityString(), localizedString(u"INTEGRITY_STRING_NEW"_s));
        QVERIFY(!verifier.isValidating());
    }

    // What an import or a removal that was cut short leaves is no damage: the verdict stays
    // intact and the folder is named as a note.
    void foldersNoRecordNeedsAreNotes()
    {
        StoredArchive archive;
        QVERIFY(archive.saved);
        const QString files = archive.document.packagePath() + u"/Files/"_s;
        QVERIFY(QDir().mkpath(files + u"LEFTOVER/inner"_s));
        // A stray file directly inside Files is not named among the notes; only the leftover
        // folder is, and under its top-level name without the inner folder.
        QFile stray(files + u".directory"_s);
        // The write must return the full 9 bytes.
        QVERIFY(stray.open(QIODevice::WriteOnly) && stray.write("[Dolphin]") == 9);
        stray.close();

        const VerificationReport result = archive.verify(archive.database());
        QVERIFY(result.intact);
        QCOMPARE(result.failureText, QString());
        // Each note is the localized label, two spaces, then the folder's path relative to the
        // package.
        QCOMPARE(result.notes,
                 QStringList{localizedString(u"INTEGRITY_LOG_UNREFERENCED_NOTE"_s) + u"  Files/LEFTOVER"_s});
    }
};

QTEST_GUILESS_MAIN(TestVerification)
#include "tst_verification.moc"
