/*
 * Tests how a stored VelloraDocument reads, verifies and copies out its file. Each test builds a
 * StoredRecord fixture, then damages or changes one thing and checks the record's answers. The
 * fixture parents the record under a fake archive controller and writes an encoded entry holding
 * the invoice bytes, a preview and an icon. It also stores the salted MD5 of those bytes as the
 * record's string. initTestCase switches QStandardPaths to test mode before any test runs, and
 * init empties the application support folder so plain copies left by one test never satisfy the
 * next.
 */
#include "fakearchivecontroller.h"

#include "localize/localizedstring.h"
#include "model/packageentry.h"
#include "model/storeddatacopy.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "platform/system/filetags.h"
#include "values/md5.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The bytes every fixture stores. Their salted MD5 is the fingerprint the record is checked
// against.
const QByteArray invoiceBytes = "%PDF-1.4 invoice 2026-0042\n";

// Creates missing parent folders first, so an entry under Files/<id>/ can be written into a fresh
// package. Answers true only when every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A record stored in a package the way an import leaves it.
struct StoredRecord
{
    // Members are built in declaration order, so the package folder exists before the constructor
    // copies its path into the archive. QTemporaryDir removes the folder, and with it every entry,
    // when the fixture is destroyed.
    QTemporaryDir package;
    FakeArchiveController archive;
    std::shared_ptr<VelloraGroup> group = VelloraGroup::create();
    std::shared_ptr<VelloraDocument> record = VelloraDocument::create();

    // The archive path, the parent chain and the record path are set before fileURL and imageURL
    // are asked for. neverSavedArchiveHasNoLocation shows that fileURL is empty without an archive
    // path.
    StoredRecord()
    {
        archive.path = package.path();
        group->setParent(&archive);
        record->setParent(group.get());
        record->setName(u"Rechnung"_s);
        record->setExtension(u"pdf"_s);
        // The path names the record's own uniqueID; the "other" damage shows that a path naming
        // another identifier counts as corrupted.
        record->setPath(u"Files/"_s + record->uniqueID() + u"/Rechnung"_s);
        record->setIconPath(record->path() + u".png"_s);
        // The fingerprint is salted with the archive's salt at this moment. Changing the salt
        // later, as theSaltDecidesTheFingerprint does, makes the same bytes mismatch.
        record->setString(saltedMd5String(invoiceBytes, archive.salt));
        writeEntry(invoiceBytes);
        writeFile(record->imageURL(), "PNG preview");
    }

    // Replaces only the data and keeps the same preview and icon. The stored fingerprint is not
    // updated, so any data other than invoiceBytes leaves the record corrupted unless the caller
    // also calls setString, as dragCopyIsWrittenOnceAndTagged does.
    void writeEntry(const QByteArray &data)
    {
        QVERIFY(writeFile(record->fileURL(), encodePackageEntry({data, "PNG preview", QByteArray("ICON")})));
    }
};

// Takes at most three bytes of each write.
class ShortWriteDevice final : public QIODevice
{
protected:
    // Every read fails. A write of the 27 invoice bytes is answered with 3, so a copier that
    // checks each write result sees a short write.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override { return qMin<qint64>(size, 3); }
};

} // namespace

class TestRecordFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points the writable standard locations at test folders, so init's
    // removeRecursively never touches the user's real application support folder.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every test starts without plain copies.
    void init() { QVERIFY(QDir(VelloraDocument::applicationSupportDirectory()).removeRecursively()); }

    void unchangedEntryIsNotCorrupted()
    {
        StoredRecord stored;
        QVERIFY(!stored.record->isFileCorrupted());
        QCOMPARE(stored.record->fileData(), std::optional<QByteArray>(invoiceBytes));
        QCOMPARE(stored.record->quickLook().bytes, QByteArray("PNG preview"));
        QCOMPARE(stored.record->fileIcon().bytes, QByteArray("ICON"));
    }

    void damageMakesTheRecordCorrupted_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("one byte of the data changed") << u"byte"_s;
        QTest::newRow("entry deleted") << u"delete"_s;
        QTest::newRow("entry truncated") << u"truncate"_s;
        QTest::newRow("entry no keyed archive") << u"garbage"_s;
        QTest::newRow("entry replaced by a symbolic link") << u"symlink"_s;
        QTest::newRow("entry replaced by a folder") << u"folder"_s;
        QTest::newRow("entry replaced by a FIFO") << u"fifo"_s;
        QTest::newRow("path leaves the package") << u"path"_s;
        QTest::newRow("path names another record") << u"other"_s;
    }

    // outsideFile holds a valid entry with the very same invoice bytes. The symlink and path cases
    // would therefore pass a check of the bytes alone, and refusing them shows that the entry's
    // location and kind are checked too.
    void damageMakesTheRecordCorrupted()
    {
        QFETCH(QString, damage);
        StoredRecord stored;
        const QString entry = stored.record->fileURL();
        QTemporaryDir outside;
        const QString outsideFile = outside.filePath(u"elsewhere"_s);
        QVERIFY(writeFile(outsideFile, encodePackageEntry({invoiceBytes, {}, {}})));

        if (damage == u"byte") {
            QByteArray altered = invoiceBytes;
            // The altered entry still decodes, so fileData has a value, but its MD5 no longer
            // matches the stored fingerprint.
            altered[5] = 'X';
            stored.writeEntry(altered);
        } else if (damage == u"delete") {
            QVERIFY(QFile::remove(entry));
        } else if (damage == u"truncate") {
            // Forty bytes cut the encoded entry short, so its structure no longer decodes.
            QVERIFY(QFile::resize(entry, 40));
        } else if (damage == u"garbage") {
            QVERIFY(writeFile(entry, "not an archive"));
        } else if (damage == u"symlink") {
            QVERIFY(QFile::remove(entry));
            QVERIFY(QFile::link(outsideFile, entry));
        } else if (damage == u"folder") {
            QVERIFY(QFile::remove(entry));
            QVERIFY(QDir().mkpath(entry));
        } else if (damage == u"fifo") {
            QVERIFY(QFile::remove(entry));
            // A FIFO stands where a regular file is expected; the record must refuse it as
            // corrupted.
            QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        } else if (damage == u"path") {
            // The path starts inside Files but climbs out through ../../ to the outside file,
            // measured from the package folder.
            stored.record->setPath(u"Files/../../"_s +
                                   QDir(stored.package.path()).relativeFilePath(outsideFile));
        } else if (damage == u"other") {
            stored.record->setPath(u"Files/OTHER-ID/Rechnung"_s);
        }
        // In every case the preview and the icon switch to the "Error" image, even though the
        // preview file written by the fixture is still on disk.
        QVERIFY(stored.record->isFileCorrupted());
        // An altered entry still reads; in every other case nothing is read.
        QCOMPARE(stored.record->fileData().has_value(), damage == u"byte");
        QCOMPARE(stored.record->quickLook().imageName, u"Error"_s);
        QCOMPARE(stored.record->fileIcon().imageName, u"Error"_s);
        QVERIFY(stored.record->logText().endsWith(u"\u2717 ("_s + localizedString(u"LOG_CORRUPTED"_s) +
                                                  u")\n"_s));
        QVERIFY(
            stored.record->logTextNew().endsWith(u"\u2713 ("_s + localizedString(u"LOG_VALID"_s) + u")\n"_s));
    }

    // Only the salt changes after the fingerprint was stored, so identical bytes give a different
    // salted MD5.
    void theSaltDecidesTheFingerprint()
    {
        StoredRecord stored;
        stored.archive.salt = u"another salt of another build of the program"_s;
        QVERIFY(stored.record->isFileCorrupted());
    }

    // A record whose archive was never saved has no file URL and counts as corrupted. So does a
    // fresh document with no parent at all.
    void neverSavedArchiveHasNoLocation()
    {
        StoredRecord stored;
        stored.archive.path.clear();
        QVERIFY(stored.record->fileURL().isEmpty());
        QVERIFY(stored.record->isFileCorrupted());
        QVERIFY(VelloraDocument::create()->isFileCorrupted());
    }

    // With the entry intact and only the preview file gone, the default icon appears rather than
    // the "Error" image used for damage.
    void missingPreviewShowsTheDefaultIcon()
    {
        StoredRecord stored;
        QVERIFY(QFile::remove(stored.record->imageURL()));
        QCOMPARE(stored.record->quickLook().imageName, u"defaultFileIcon"_s);
    }

    void logTextLines()
    {
        StoredRecord stored;
        stored.record->setSlipNumber(u"RE-7"_s);
        const QStringList lines = stored.record->logText().split(u'\n');
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(0), u"\tID:\t\t\t"_s + stored.record->uniqueID());
        QCOMPARE(lines.at(2), u"\t"_s + localizedString(u"LOG_SLIP"_s) + u":\t\t\tRE-7"_s);
        QCOMPARE(lines.at(3), u"\t"_s + localizedString(u"LOG_FILE"_s) + u":\t\t\tRechnung (PDF)"_s);
        QVERIFY(lines.at(4).contains(u'\u2713'));
    }

    // The drag copy sits under the application support folder, in a folder named by the record's
    // uniqueID. QTRY_COMPARE keeps retrying until the tags read back or its timeout passes.
    void dragCopyIsWrittenOnceAndTagged()
    {
        StoredRecord stored;
        stored.record->setTags({u"Steuer"_s, u"2026"_s});
        const QString copy = stored.record->fileRepresentationPath();
        QCOMPARE(copy, VelloraDocument::applicationSupportDirectory() + u'/' + stored.record->uniqueID() +
                           u"/Rechnung.pdf"_s);
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), invoiceBytes);
        file.close();
        QTRY_COMPARE(readFileTags(copy), std::optional<QStringList>({u"Steuer"_s, u"2026"_s}));
        // The record's own copy is reused as it is.
        QCOMPARE(stored.record->fileRepresentationPath(), copy);

        // Another record of the same name and extension gets a copy of its own bytes.
        StoredRecord other;
        // The second fixture gets new bytes and a matching fingerprint. Its own uniqueID gives it
        // its own folder, so both copies can be named Rechnung.pdf while the first keeps the
        // invoice bytes.
        other.writeEntry("other bytes");
        other.record->setString(saltedMd5String("other bytes", other.archive.salt));
        const QString otherCopy = other.record->fileRepresentationPath();
        QVERIFY(otherCopy != copy);
        QCOMPARE(QFileInfo(otherCopy).fileName(), u"Rechnung.pdf"_s);
        QFile otherFile(otherCopy);
        QVERIFY(otherFile.open(QIODevice::ReadOnly));
        QCOMPARE(otherFile.readAll(), QByteArray("other bytes"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), invoiceBytes);
    }

    // Plain copies of a name near the file system's limit are shortened, keeping the extension.
    void longNamesAreShortenedForPlainCopies()
    {
        StoredRecord stored;
        // Each ä is two bytes in UTF-8, so the name alone is 502 bytes. For example, 125 ä plus
        // ".pdf" makes 254 bytes, which passes both checks below.
        stored.record->setName(QString(251, u'\u00e4'));
        for (const QString &copy :
             {stored.record->previewItemURL(), stored.record->fileRepresentationPath()}) {
            const QString name = QFileInfo(copy).fileName();
            QVERIFY2(name.endsWith(u".pdf"_s) && name.toUtf8().size() <= 255, qPrintable(copy));
            QVERIFY(name.toUtf8().size() > 250);
            QFile file(copy);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), invoiceBytes);
        }
    }

    // A stale file at the preview path is overwritten with the entry's bytes, and the path stays
    // the same.
    void previewCopyIsRewrittenEveryTime()
    {
        StoredRecord stored;
        const QString copy = stored.record->previewItemURL();
        QVERIFY(writeFile(copy, "stale"));
        QCOMPARE(stored.record->previewItemURL(), copy);
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), invoiceBytes);
    }

    // Copies for exports check every write and the fingerprint; a file copy appears only whole
    // and intact.
    void storedDataCopiesAreChecked()
    {
        // The copy is checked against both targets: a path, which must receive all the bytes, and
        // a QIODevice, which must fail on a short write.
        StoredRecord stored;
        QTemporaryDir exports;
        const QString target = exports.filePath(u"Rechnung.pdf"_s);
        QString error;
        QVERIFY2(copyStoredData(*stored.record, target, &error), qPrintable(error));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), invoiceBytes);
        copy.close();

        // A device that takes only part of a write fails the copy.
        ShortWriteDevice shortWrites;
        QVERIFY(shortWrites.open(QIODevice::WriteOnly));
        QVERIFY(!copyStoredData(*stored.record, shortWrites, &error));

        // Altered bytes are not handed out, and the earlier copy stays as it was.
        QByteArray altered = invoiceBytes;
        altered[3] = 'Q';
        stored.writeEntry(altered);
        // The altered entry fails the fingerprint check. The old export keeps its bytes, and
        // listing hidden files too shows that no leftover file was put next to it.
        QVERIFY(!copyStoredData(*stored.record, target, &error));
        QVERIFY2(error.contains(u"fingerprint"_s), qPrintable(error));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), invoiceBytes);
        QCOMPARE(QDir(exports.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Rechnung.pdf"_s});
    }

    // A name that climbs with ../ yields no drag copy and no preview copy; neither does a uniqueID
    // of "..".
    void plainCopiesStayInTheirFolder()
    {
        StoredRecord stored;
        stored.record->setName(u"../../escape"_s);
        QVERIFY(stored.record->fileRepresentationPath().isEmpty());
        QVERIFY(stored.record->previewItemURL().isEmpty());
        // A hand-made identifier does not lead the drag copy out of its folder either.
        StoredRecord climbing;
        climbing.record->setValue(u"uniqueID", u".."_s);
        QVERIFY(climbing.record->fileRepresentationPath().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecordFiles)
#include "tst_recordfiles.moc"
