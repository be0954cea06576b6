#include "../package/fakeui.h"

#include "integrity/integrityverifier.h"
#include "integrity/verification.h"
#include "localize/localizedstring.h"
#include "model/packageentry.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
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

// An archive of three records, saved and opened again, whose stored files can be damaged on disk.
struct StoredArchive
{
    QTemporaryDir dir;
    FakeUi ui;
    Document document;
    VelloraDocumentList records;
    QByteArray sealedBytes;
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
            if (!created.saveToURL(dir.filePath(u"A.vlrdoc"_s), &error))
                return;
        }
        // The seal is checked against the sealed bytes and the seal as read at opening.
        document.setUi(&ui);
        DocumentError error;
        saved = document.readFromURL(dir.filePath(u"A.vlrdoc"_s), u"Vellora Document"_s, &error);
        document.windowControllerDidLoadNib(&ui);
        records = document.allDocuments();
        sealedBytes = sealed();
    }

    static std::shared_ptr<VelloraDocument> addRecord(Document &document,
                                                      const std::shared_ptr<VelloraGroup> &group,
                                                      const QString &name, const QByteArray &bytes)
    {
        auto record = VelloraDocument::create();
        record->setName(name);
        record->setPath(u"Files/%1/%2"_s.arg(record->uniqueID(), name));
        record->setString(saltedMd5String(bytes, document.sealSalt()));
        record->setParent(group.get());
        auto folder = FileWrapper::directory();
        (void)folder->addChild(name, FileWrapper::regularFile(encodePackageEntry({bytes, "png", {}})));
        (void)folder->addChild(name + u".png"_s, FileWrapper::regularFile("png"));
        document.checkForFilesWrapper();
        (void)document.filesFileWrapper()->addChild(record->uniqueID(), folder);
        return record;
    }

    // The sealed container bytes as stored in the database file.
    QByteArray sealed() const
    {
        const std::optional<QByteArray> database =
            document.documentFileWrapper()->child(u"Vellora.vlrdb"_s)->contents();
        return database ? extractCompanyData(*database) : QByteArray();
    }

    static QByteArray extractCompanyData(const QByteArray &database);

    QString entryPath(int index) const { return document.packagePath() + u'/' + records.at(index)->path(); }

    VerificationReport verify(const QByteArray &bytes) const
    {
        return verifyArchive(md5String(bytes), document.companyString(), document.sealSalt(),
                             document.packagePath(), records);
    }
};

} // namespace

#include "package/databasefile.h"

QByteArray StoredArchive::extractCompanyData(const QByteArray &database)
{
    const std::optional<DatabaseFile> decoded = decodeDatabaseFile(database, nullptr);
    return decoded ? decoded->companyData : QByteArray();
}

class TestVerification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VELLORA_TIME_SCALE", "0.001");
        QStandardPaths::setTestModeEnabled(true);
    }

    void damage_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("report");

        const QString missing = localizedString(u"INTEGRITY_LOG_MISSING_FAIL"_s) + u"  "_s;
        const QString corrupted = localizedString(u"INTEGRITY_LOG_CORRUPTED_FAIL"_s);
        QTest::newRow("intact") << u"none"_s << QString();
        QTest::newRow("sealed bytes altered")
            << u"seal"_s << localizedString(u"INTEGRITY_LOG_DATABASE_FAIL"_s);
        QTest::newRow("entry deleted") << u"delete"_s << missing + u"{1}\n\n"_s;
        QTest::newRow("entry replaced by a folder") << u"folder"_s << missing + u"{1}\n\n"_s;
        QTest::newRow("entry replaced by a FIFO") << u"fifo"_s << missing + u"{1}\n\n"_s;
        QTest::newRow("entry no keyed archive") << u"garbage"_s << corrupted + u"  {1}\n\n"_s;
        QTest::newRow("one byte of the file altered") << u"byte"_s << corrupted + u": {1}\n\n"_s;
        QTest::newRow("two records damaged, in record order")
            << u"two"_s << missing + u"{0}\n\n"_s + corrupted + u": {2}\n\n"_s;
    }

    void damage()
    {
        QFETCH(QString, damage);
        QFETCH(QString, report);
        StoredArchive archive;
        QVERIFY(archive.saved);
        QCOMPARE(archive.records.size(), 3);
        QByteArray sealed = archive.sealedBytes;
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
        if (damage == u"seal") {
            sealed[sealed.size() / 2] = char(sealed[sealed.size() / 2] ^ 1);
        } else if (damage == u"delete") {
            QVERIFY(QFile::remove(archive.entryPath(1)));
        } else if (damage == u"folder") {
            QVERIFY(QFile::remove(archive.entryPath(1)));
            QVERIFY(QDir().mkdir(archive.entryPath(1)));
        } else if (damage == u"fifo") {
            QVERIFY(QFile::remove(archive.entryPath(1)));
            QCOMPARE(::mkfifo(QFile::encodeName(archive.entryPath(1)).constData(), 0600), 0);
        } else if (damage == u"garbage") {
            QFile file(archive.entryPath(1));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("no archive");
        } else if (damage == u"byte") {
            alterByte(1);
        } else if (damage == u"two") {
            QVERIFY(QFile::remove(archive.entryPath(0)));
            alterByte(2);
        }
        for (int i = 0; i < archive.records.size(); ++i)
            report.replace(u'{' + QString::number(i) + u'}', archive.records.at(i)->path());

        const VerificationReport result = archive.verify(sealed);
        QCOMPARE(result.intact, report.isEmpty());
        QCOMPARE(result.failureText, report);
    }

    void verifierReportsAndWritesTheLog()
    {
        StoredArchive archive;
        archive.document.preferences()->setValidationPosssible(true);
        IntegrityVerifier verifier(archive.document);
        const QString log = IntegrityVerifier::integrityLogPath();
        QDir().mkpath(QFileInfo(log).absolutePath());
        QFile previous(log);
        QVERIFY(previous.open(QIODevice::WriteOnly | QIODevice::Truncate));
        previous.write("an earlier log");
        previous.close();

        verifier.validateIntegrety(md5String(archive.sealedBytes));
        QVERIFY(verifier.isValidating());
        QTRY_VERIFY(!verifier.isValidating());
        QVERIFY(verifier.isDataInteger());
        QCOMPARE(verifier.integrityString(), localizedString(u"INTEGRITY_STRING_DATABASE_VALID"_s));
        QCOMPARE(archive.document.integrityString(), verifier.integrityString());
        QVERIFY(previous.open(QIODevice::ReadOnly));
        QCOMPARE(previous.readAll(), QByteArray("an earlier log")); // untouched on success
        previous.close();

        QVERIFY(QFile::remove(archive.entryPath(2)));
        verifier.validateIntegrety(md5String(archive.sealedBytes));
        QTRY_VERIFY(!verifier.isValidating());
        QVERIFY(!verifier.isDataInteger());
        QCOMPARE(verifier.integrityString(), localizedString(u"INTEGRITY_STRING_DATABASE_CORRUPT"_s));
        const auto logText = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_COMPARE(logText(), localizedString(u"INTEGRITY_LOG_MISSING_FAIL"_s) + u"  "_s +
                                    archive.records.at(2)->path() + u"\n\n"_s);
    }

    void newArchiveCannotBeVerifiedYet()
    {
        StoredArchive archive;
        archive.document.preferences()->setValidationPosssible(false);
        IntegrityVerifier verifier(archive.document);
        verifier.validateIntegrety(md5String(archive.sealedBytes));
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
        QFile stray(files + u".directory"_s);
        QVERIFY(stray.open(QIODevice::WriteOnly) && stray.write("[Dolphin]") == 9);
        stray.close();

        const VerificationReport result = archive.verify(archive.sealedBytes);
        QVERIFY(result.intact);
        QCOMPARE(result.failureText, QString());
        QCOMPARE(result.notes,
                 QStringList{localizedString(u"INTEGRITY_LOG_UNREFERENCED_NOTE"_s) + u"  Files/LEFTOVER"_s});
    }
};

QTEST_GUILESS_MAIN(TestVerification)
#include "tst_verification.moc"
