// Packages that try to lead reading or saving out of the package folder, or to make it hang: record
// paths of every wrong shape, symbolic links, a FIFO, a device, a folder where a file belongs.

#include "disksnapshot.h"
#include "saveinvariant.h"
#include "standinpackage.h"

#include "model/recordfile.h"
#include "package/store/packagestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;
using vellora::FileWrapper;

namespace {

// The first record of the update scenario; init lays it out inside the package and mirrors its
// entry in the folder outside.
constexpr QLatin1StringView Record{"R1-9F2D"};
// The content of every file outside the package, so any read that returns it has left the package.
constexpr QLatin1StringView Secret{"secret outside the package"};

// The file closes, writing out its buffer, when it leaves scope.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString entryPath()
{
    // The package-relative path of this record's entry: Files, the identifier, then the file name.
    return u"Files/"_s + Record + u"/Scan "_s + Record;
}

} // namespace

class TestPackageHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readsAnEntry();
    void refusesEntryPaths_data();
    void refusesEntryPaths();
    void hostileEntries_data();
    void hostileEntries();
    void refusesOversizedEntry();
    void saveRemovesALinkNotItsTarget_data();
    void saveRemovesALinkNotItsTarget();

private:
    // The package under test, laid out anew by init before each test function and each data row.
    QString m_package;
    // A folder beside the package whose files no read or save may reach.
    QString m_outside;
    // Replaced in init, which removes the previous temporary folder and gives each test a fresh
    // one.
    std::unique_ptr<QTemporaryDir> m_holder;
};

// A package of three records, and beside it a folder laid out like "Files" whose files must never
// be read.
void TestPackageHostile::init()
{
    m_holder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_holder->isValid());
    m_package = m_holder->filePath(u"Archive.vlrdoc"_s);
    m_outside = m_holder->filePath(u"outside"_s);
    // The update scenario's before version, written with plain file writes.
    QVERIFY(storetest::writePackageBefore(m_package, storetest::scenario(u"update"_s)));
    QVERIFY(QDir().mkpath(m_outside + u'/' + Record));
    // Same name as the real entry, so a path or link that escapes into this folder would read the
    // secret instead of the record's bytes.
    QVERIFY(writeFile(m_outside + u'/' + Record + u"/Scan "_s + Record, Secret.toString().toUtf8()));
    QVERIFY(writeFile(m_outside + u"/secret"_s, Secret.toString().toUtf8()));
}

void TestPackageHostile::readsAnEntry()
{
    RecordFileError error;
    // The limit of 1 MiB, 1048576 bytes, is far above the 3000-byte entry, so only the plain path
    // is tested.
    const std::optional<QByteArray> bytes = readRecordFile(m_package, entryPath(), 1 << 20, &error);
    QVERIFY2(bytes, qPrintable(error.message));
    QCOMPARE(*bytes, storetest::recordFiles(Record).value(u"Scan "_s + Record));
    // Streaming through the device must give the same bytes as the one-shot read.
    const std::unique_ptr<QIODevice> device = openRecordFile(m_package, entryPath(), &error);
    QVERIFY2(device, qPrintable(error.message));
    QCOMPARE(device->readAll(), *bytes);
}

void TestPackageHostile::refusesEntryPaths_data()
{
    QTest::addColumn<QString>("path");

    const QString entry = u"Scan "_s + Record;
    // entryPath() is the one valid shape; each row breaks it in one way.
    QTest::newRow("empty") << QString();
    QTest::newRow("the folder Files") << u"Files"_s;
    QTest::newRow("a record folder") << u"Files/"_s + Record;
    QTest::newRow("four components") << u"Files/"_s + Record + u'/' + entry + u"/x"_s;
    QTest::newRow("trailing separator") << entryPath() + u'/';
    QTest::newRow("absolute") << u"/"_s + entryPath();
    QTest::newRow("absolute outside") << u"/etc/passwd"_s;
    QTest::newRow("not under Files") << u"Other/"_s + Record + u'/' + entry;
    QTest::newRow("climbing out") << u"Files/../../outside/secret"_s;
    QTest::newRow("parent as identifier") << u"Files/../Vellora.vlrdb"_s;
    QTest::newRow("parent as name") << u"Files/"_s + Record + u"/.."_s;
    QTest::newRow("dot as identifier") << u"Files/./"_s + entry;
    QTest::newRow("empty identifier") << u"Files//"_s + entry;
    QTest::newRow("empty name") << u"Files/"_s + Record + u'/';
    // Cut at the NUL, this path would be exactly entryPath().
    QTest::newRow("NUL in the name") << u"Files/"_s + Record + u'/' + entry + QChar(u'\0') + u"x"_s;
    // 256 ASCII characters make 256 bytes in UTF-8, one over the limit.
    QTest::newRow("name over 255 bytes") << u"Files/"_s + Record + u'/' + QString(256, u'a');
    // A record folder named like a save's leftover must not be readable.
    QTest::newRow("leftover of a save") << u"Files/.tmp-0123456789abcdef-"_s + Record + u'/' + entry;
    // N9 is in neither version, so it has no folder.
    QTest::newRow("no such record") << u"Files/N9/Scan N9"_s;
}

void TestPackageHostile::refusesEntryPaths()
{
    QFETCH(QString, path);
    RecordFileError error;
    QVERIFY(!readRecordFile(m_package, path, 1 << 20, &error));
    // Every row fails as Missing, so a caller cannot tell a refused path from an absent file.
    QCOMPARE(error.kind, RecordFileError::Kind::Missing);
    QVERIFY(!error.message.isEmpty());
}

void TestPackageHostile::hostileEntries_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<bool>("packageOpens");

    // In these rows only a folder standing where the entry file belongs leaves the package
    // readable.
    QTest::newRow("Files is a link out of the package") << u"files link"_s << false;
    QTest::newRow("the record folder is a link out") << u"record link"_s << false;
    QTest::newRow("the entry is a link to /dev/zero") << u"zero link"_s << false;
    QTest::newRow("the entry is a link to a file outside") << u"entry link"_s << false;
    QTest::newRow("the entry is a FIFO") << u"fifo"_s << false;
    QTest::newRow("the entry is a device") << u"device"_s << false;
    QTest::newRow("the entry is a folder") << u"folder"_s << true;
}

// Reading the entry treats it as missing, never reads outside and never blocks; reading the
// package refuses what is not a folder or a regular file.
void TestPackageHostile::hostileEntries()
{
    QFETCH(QString, setUp);
    QFETCH(bool, packageOpens);
    const QString files = m_package + u"/Files"_s;
    const QString record = files + u'/' + Record;
    const QString entry = record + u"/Scan "_s + Record;
    if (setUp == u"files link") {
        // Each setup replaces one level of the path: Files, the record folder or the entry itself,
        // checking every removal and link.
        QVERIFY(QDir(files).removeRecursively() && QFile::link(m_outside, files));
    } else if (setUp == u"record link") {
        QVERIFY(QDir(record).removeRecursively() && QFile::link(m_outside + u'/' + Record, record));
    } else if (setUp == u"zero link") {
        // The link leads to a device; a read that follows it never reaches the end of a file.
        QVERIFY(QFile::remove(entry) && QFile::link(u"/dev/zero"_s, entry));
    } else if (setUp == u"entry link") {
        QVERIFY(QFile::remove(entry) && QFile::link(m_outside + u"/secret"_s, entry));
    } else if (setUp == u"fifo") {
        // Opening a FIFO for reading blocks until a writer appears, so a read that opens it would
        // hang the test.
        QVERIFY(QFile::remove(entry) && ::mkfifo(QFile::encodeName(entry).constData(), 0644) == 0);
    } else if (setUp == u"device") {
        QVERIFY(QFile::remove(entry));
        // Without the privilege to make device nodes the row is skipped rather than failed.
        if (::mknod(QFile::encodeName(entry).constData(), S_IFCHR | 0644, makedev(1, 5)) != 0)
            QSKIP("a device node cannot be made here (needs root)");
    } else {
        // A folder under the entry's name, which readRecordFile must reject while readPackage
        // still opens the package.
        QVERIFY(QFile::remove(entry) && QDir().mkpath(entry));
    }

    RecordFileError error;
    // The one-shot read and the opened device are both tried, each must report Missing.
    QVERIFY(!readRecordFile(m_package, entryPath(), 1 << 20, &error));
    QCOMPARE(error.kind, RecordFileError::Kind::Missing);
    QVERIFY(!openRecordFile(m_package, entryPath(), &error));
    QCOMPARE(error.kind, RecordFileError::Kind::Missing);

    QString message;
    const FileWrapper::Pointer tree = vellora::package::readPackage(m_package, &message);
    QCOMPARE(bool(tree), packageOpens);
    // The message must name Files, tying the refusal to the hostile entry below it.
    if (!packageOpens)
        QVERIFY2(message.startsWith(u"Could not read the package: "_s) && message.contains(u"Files"_s),
                 qPrintable(message));
}

void TestPackageHostile::refusesOversizedEntry()
{
    RecordFileError error;
    // The entry holds exactly 3000 bytes, one over this limit; the file exists, so the error is
    // Unreadable rather than Missing.
    QVERIFY(!readRecordFile(m_package, entryPath(), 2999, &error));
    QCOMPARE(error.kind, RecordFileError::Kind::Unreadable);
    QVERIFY2(error.message.contains(u"larger than 2999 bytes"_s), qPrintable(error.message));
}

void TestPackageHostile::saveRemovesALinkNotItsTarget_data()
{
    QTest::addColumn<bool>("listed");
    QTest::newRow("a deleted record's folder is a link out") << false;
    QTest::newRow("a new record's name is taken by a link out") << true;
}

// A link planted in "Files" goes with the save; the folder it points to stays as it was.
void TestPackageHostile::saveRemovesALinkNotItsTarget()
{
    QFETCH(bool, listed);
    const storetest::Scenario scenario = storetest::scenario(u"update"_s);
    // listed picks the last record that the save adds; otherwise the second old record, which the
    // save deletes.
    const QString name = listed ? scenario.recordsAfter.last() : scenario.recordsBefore[1];
    const QString record = m_package + u"/Files/"_s + name;
    // The record folder becomes a link to the decoy folder outside, whose snapshot shows
    // afterwards whether the save touched it.
    QVERIFY(QDir(record).removeRecursively() && QFile::link(m_outside + u'/' + Record, record));
    const QMap<QString, QByteArray> outside = storetest::snapshot(m_outside);

    // The tree as the archive holds it: the package as last read, before the link was planted.
    FileWrapper::Pointer tree = FileWrapper::directory();
    FileWrapper::Pointer files = FileWrapper::directory();
    // recordNode without a staging folder holds every file in memory, so this tree does not refer
    // to the link on disk.
    for (const QString &id : scenario.recordsAfter)
        QVERIFY(files->addChild(id, storetest::recordNode(id)));
    QVERIFY(tree->addChild(u"Files"_s, files));
    QVERIFY(tree->addChild(u"Vellora.vlrdb"_s, FileWrapper::regularFile(scenario.databaseAfter)));
    QString error;
    QVERIFY2(vellora::package::writePackage(tree, m_package, &error), qPrintable(error));

    // Outside unchanged: the save dealt with the link itself and wrote nothing through it.
    QCOMPARE(storetest::snapshot(m_outside), outside);
    const storetest::InvariantReport report = storetest::checkSaveInvariant(m_package, scenario);
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
    // The package then holds exactly the after version, with no leftover.
    QCOMPARE(report.version, storetest::InvariantReport::Version::After);
}

QTEST_GUILESS_MAIN(TestPackageHostile)
#include "tst_packagehostile.moc"
