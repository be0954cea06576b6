/*
 * Tests writePackage and readPackage on real folders: first saves, updates that add and drop
 * records, repeated saves, saves to another path, refused targets, malformed trees, leftovers of
 * cut-short saves, and packages without Files. Each test works in its own numbered folder from
 * freshFolder and builds its before state with writePackageBefore or plain writes. It makes the
 * tree with treeToSave or packageTree, saves, and judges the disk with checkSaveInvariant,
 * snapshot comparisons and inode numbers. Inodes show whether a file was kept in place or written
 * anew. readsFromDisk checks that the tree writePackage returns no longer holds record bytes in
 * memory.
 */
#include "disksnapshot.h"
#include "saveinvariant.h"
#include "standinpackage.h"

#include "package/store/packagestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using storetest::InvariantReport;
using vellora::FileWrapper;
using vellora::package::readPackage;
using vellora::package::writePackage;

namespace {

// The file closes, writing out its buffer, when it leaves scope.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString &folder)
{
    // Same filter as the invariant checker, so dot-names such as leftovers and .directory are
    // listed; names come sorted.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QStringList sorted(QStringList names)
{
    // Scenario lists are not in sorted order; this makes them comparable with sorted listings and
    // QMap keys.
    names.sort();
    return names;
}

// Whether every file below `node` reads from disk rather than from memory.
bool readsFromDisk(const FileWrapper &node)
{
    // Only regular files decide: a folder passes when each child does, and an empty folder passes.
    if (node.isRegularFile())
        return !node.isInMemory();
    for (const FileWrapper::Pointer &child : node.children()) {
        if (!readsFromDisk(*child))
            return false;
    }
    return true;
}

// A tree to save: a stand-in database listing `records`, with their folders in memory.
FileWrapper::Pointer packageTree(const QStringList &records)
{
    // recordNode gets no staging folder, so every file is in memory; the database lists exactly
    // these records, with version "tree" and no padding.
    FileWrapper::Pointer files = FileWrapper::directory();
    for (const QString &record : records) {
        // qFatal ends the whole test binary, since this helper returns a value and cannot use
        // QVERIFY.
        if (!files->addChild(record, storetest::recordNode(record)))
            qFatal("cannot add %s", qPrintable(record));
    }
    FileWrapper::Pointer package = FileWrapper::directory();
    if (!package->addChild(u"Files"_s, files) ||
        !package->addChild(u"Vellora.vlrdb"_s,
                           FileWrapper::regularFile(storetest::standInDatabase(u"tree"_s, records))))
        qFatal("cannot build the package tree");
    return package;
}

} // namespace

class TestPackageStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstSaveBuildsPackageBesideAndMovesItIn();
    void saveAddsNewRecordsAndRemovesDeletedOnes();
    void savingAgainRewritesOnlyTheDatabase();
    void saveAsCopiesRecordsFromAnotherPackage();
    void saveOverAnOlderCopyKeepsIdenticalFolders();
    void saveReplacesAFolderThatDiffers();
    void refusesToSaveOver_data();
    void refusesToSaveOver();
    void refusesMalformedTrees_data();
    void refusesMalformedTrees();
    void readLeavesOutLeftoversAndTheSaveRemovesThem();
    void entriesOfFilesThatAreNoFoldersStay_data();
    void entriesOfFilesThatAreNoFoldersStay();
    void recordsNamedLikeLeftoversAreRecords_data();
    void recordsNamedLikeLeftoversAreRecords();
    void readRefusesWhatIsNoPackage_data();
    void readRefusesWhatIsNoPackage();
    void opensAndSavesAPackageWithoutFiles();

private:
    // One temporary folder for the whole test object, removed with it; freshFolder gives each case
    // and each data row its own subfolder.
    QTemporaryDir m_dir;
    int m_case = 0;
    QString freshFolder()
    {
        // m_case counts from 1, so the first call makes folder "1", the next "2".
        const QString path = m_dir.filePath(QString::number(++m_case));
        if (!QDir().mkpath(path))
            qFatal("cannot create %s", qPrintable(path));
        return path;
    }
};

void TestPackageStore::firstSaveBuildsPackageBesideAndMovesItIn()
{
    const storetest::Scenario scenario = storetest::scenario(u"create"_s);
    const QString folder = freshFolder();
    const QString path = folder + u"/Archive.vlrdoc"_s;
    // The leftover of an earlier first save of this package that was cut short, and a stranger.
    QVERIFY(QDir().mkpath(folder + u"/.tmp-00ff00ff00ff00ff-Archive.vlrdoc/Files"_s));
    QVERIFY(QDir().mkpath(folder + u"/.tmp-00ff00ff00ff00ff-Other.vlrdoc"_s));

    QString error;
    // For create, treeToSave builds the tree from nothing and stages entries in the parent folder.
    const FileWrapper::Pointer tree = storetest::treeToSave(path, scenario, &error);
    QVERIFY2(tree, qPrintable(error));
    const FileWrapper::Pointer saved = writePackage(tree, path, &error);
    QVERIFY2(saved, qPrintable(error));

    const InvariantReport report = storetest::checkSaveInvariant(path, scenario);
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
    QCOMPARE(report.version, InvariantReport::Version::After);
    // The leftover named for Archive.vlrdoc is cleared by the save; the one named for Other.vlrdoc
    // belongs to another package and stays.
    QCOMPARE(entriesOf(folder), QStringList({u".tmp-00ff00ff00ff00ff-Other.vlrdoc"_s, u"Archive.vlrdoc"_s}));
    // QMap keys come sorted, so the scenario's list is sorted to match.
    QCOMPARE(saved->child(u"Files"_s)->children().keys(), sorted(scenario.recordsAfter));
    // Every record file, including those first held in memory, now reads from the new package.
    QVERIFY(readsFromDisk(*saved->child(u"Files"_s)));
}

void TestPackageStore::saveAddsNewRecordsAndRemovesDeletedOnes()
{
    const storetest::Scenario scenario = storetest::scenario(u"update"_s);
    const QString path = freshFolder() + u"/Archive.vlrdoc"_s;
    QVERIFY(storetest::writePackageBefore(path, scenario));
    // The first record kept across the save; its folder and entry inodes show whether the save
    // touched it.
    const QString kept = path + u"/Files/"_s + scenario.recordsAfter.first();
    const quint64 keptFolder = storetest::inodeOf(kept);
    const quint64 keptEntry = storetest::inodeOf(kept + u"/Scan "_s + scenario.recordsAfter.first());

    QString error;
    const FileWrapper::Pointer tree = storetest::treeToSave(path, scenario, &error);
    QVERIFY2(tree, qPrintable(error));
    const FileWrapper::Pointer saved = writePackage(tree, path, &error);
    QVERIFY2(saved, qPrintable(error));

    const InvariantReport report = storetest::checkSaveInvariant(path, scenario);
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
    QCOMPARE(report.version, InvariantReport::Version::After);
    QCOMPARE(entriesOf(path + u"/Files"_s), sorted(scenario.recordsAfter));
    // A record that was there already is neither rewritten nor moved.
    QCOMPARE(storetest::inodeOf(kept), keptFolder);
    QCOMPARE(storetest::inodeOf(kept + u"/Scan "_s + scenario.recordsAfter.first()), keptEntry);
    // The saved tree holds the same node for a kept record as the tree handed in.
    QCOMPARE(saved->child(u"Files"_s)->child(scenario.recordsAfter.first()),
             tree->child(u"Files"_s)->child(scenario.recordsAfter.first()));
    // The new records' bytes can leave memory.
    QVERIFY(readsFromDisk(*saved->child(u"Files"_s)));
    // The saved database node holds the after bytes.
    QCOMPARE(*saved->child(u"Vellora.vlrdb"_s)->contents(), scenario.databaseAfter);
}

void TestPackageStore::savingAgainRewritesOnlyTheDatabase()
{
    const storetest::Scenario scenario = storetest::scenario(u"update"_s);
    const QString path = freshFolder() + u"/Archive.vlrdoc"_s;
    QVERIFY(storetest::writePackageBefore(path, scenario));
    QString error;
    const FileWrapper::Pointer first =
        writePackage(storetest::treeToSave(path, scenario, &error), path, &error);
    QVERIFY2(first, qPrintable(error));
    QMap<QString, quint64> inodes;
    for (const QString &record : scenario.recordsAfter)
        inodes.insert(record, storetest::inodeOf(path + u"/Files/"_s + record + u"/Scan "_s + record));
    // Inodes and the Files snapshot are taken after the first save, so the second is held to
    // changing nothing under Files.
    const QMap<QString, QByteArray> before = storetest::snapshot(path + u"/Files"_s);

    // Only the database node changes between the saves; the record nodes are the ones the first
    // save returned.
    first->removeChild(u"Vellora.vlrdb"_s);
    QVERIFY(first->addChild(u"Vellora.vlrdb"_s, FileWrapper::regularFile("second save"_ba)));
    const FileWrapper::Pointer second = writePackage(first, path, &error);
    QVERIFY2(second, qPrintable(error));

    // Same bytes and same inodes: no record file was rewritten or copied again.
    QCOMPARE(storetest::snapshot(path + u"/Files"_s), before);
    for (const QString &record : scenario.recordsAfter)
        QCOMPARE(storetest::inodeOf(path + u"/Files/"_s + record + u"/Scan "_s + record),
                 inodes.value(record));
    // Read with plain file access, independent of the store.
    QFile database(path + u"/Vellora.vlrdb"_s);
    QVERIFY(database.open(QIODevice::ReadOnly));
    QCOMPARE(database.readAll(), "second save"_ba);
}

void TestPackageStore::saveAsCopiesRecordsFromAnotherPackage()
{
    const storetest::Scenario scenario = storetest::scenario(u"update"_s);
    const QString folder = freshFolder();
    const QString original = folder + u"/Original.vlrdoc"_s;
    const QString copy = folder + u"/Copy.vlrdoc"_s;
    QVERIFY(storetest::writePackageBefore(original, scenario));
    QString error;
    const FileWrapper::Pointer tree = readPackage(original, &error);
    QVERIFY2(tree, qPrintable(error));

    // A tree read from one package, saved under another path, copies the records over.
    const FileWrapper::Pointer saved = writePackage(tree, copy, &error);
    QVERIFY2(saved, qPrintable(error));
    // The whole packages match, database and every record file byte for byte.
    QCOMPARE(storetest::snapshot(copy), storetest::snapshot(original));
    // The saved tree reads from the copy: the original can go.
    QVERIFY(QDir(original).removeRecursively());
    for (const QString &record : scenario.recordsBefore) {
        const FileWrapper::Pointer entry =
            saved->child(u"Files"_s)->child(record)->child(u"Scan "_s + record);
        const std::optional<QByteArray> bytes = entry->contents(&error);
        QVERIFY2(bytes, qPrintable(error));
        QCOMPARE(*bytes, storetest::recordFiles(record).value(u"Scan "_s + record));
    }
}

void TestPackageStore::saveOverAnOlderCopyKeepsIdenticalFolders()
{
    const storetest::Scenario scenario = storetest::scenario(u"update"_s);
    const QString folder = freshFolder();
    const QString original = folder + u"/Original.vlrdoc"_s;
    const QString older = folder + u"/Older.vlrdoc"_s;
    QVERIFY(storetest::writePackageBefore(original, scenario));
    // Both packages start identical, so the target already holds every record with the right
    // bytes.
    QVERIFY(storetest::writePackageBefore(older, scenario));
    const QString record = scenario.recordsBefore.first();
    // An entry inode in the target, to show that a folder that already matches is kept rather than
    // copied anew.
    const quint64 entry = storetest::inodeOf(older + u"/Files/"_s + record + u"/Scan "_s + record);
    QString error;
    // The tree is read from the original, so its kept nodes first refer to files there.
    const FileWrapper::Pointer tree = storetest::treeToSave(original, scenario, &error);
    QVERIFY2(tree, qPrintable(error));

    const FileWrapper::Pointer saved = writePackage(tree, older, &error);
    QVERIFY2(saved, qPrintable(error));
    const InvariantReport report = storetest::checkSaveInvariant(older, scenario);
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
    QCOMPARE(report.version, InvariantReport::Version::After);
    // Same inode: the save found the target's folder matching and left it.
    QCOMPARE(storetest::inodeOf(older + u"/Files/"_s + record + u"/Scan "_s + record), entry);
    // Its nodes now read from the package saved to, not from the original.
    QVERIFY(QDir(original).removeRecursively());
    // contents succeeds after the original is gone, so the node now reads from the target.
    QVERIFY(saved->child(u"Files"_s)->child(record)->child(u"Scan "_s + record)->contents());
}

void TestPackageStore::saveReplacesAFolderThatDiffers()
{
    const storetest::Scenario scenario = storetest::scenario(u"update"_s);
    const QString path = freshFolder() + u"/Archive.vlrdoc"_s;
    QVERIFY(storetest::writePackageBefore(path, scenario));
    // A stray folder under the name of a record that the save adds, with other bytes and files.
    const QString added = scenario.recordsAfter.last();
    // The stray folder has one file with other bytes and one extra file, so it cannot be kept as
    // it stands; the invariant check demands exactly the record's files and bytes.
    QVERIFY(QDir().mkpath(path + u"/Files/"_s + added));
    QVERIFY(writeFile(path + u"/Files/"_s + added + u"/Scan "_s + added, "other bytes"_ba));
    QVERIFY(writeFile(path + u"/Files/"_s + added + u"/stray"_s, "stray"_ba));

    QString error;
    const FileWrapper::Pointer saved =
        writePackage(storetest::treeToSave(path, scenario, &error), path, &error);
    QVERIFY2(saved, qPrintable(error));
    const InvariantReport report = storetest::checkSaveInvariant(path, scenario);
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
    QCOMPARE(report.version, InvariantReport::Version::After);
}

void TestPackageStore::refusesToSaveOver_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("message");

    // Each row leaves the target in a state that must not be overwritten; the second column is a
    // fragment that the error must contain.
    QTest::newRow("folder of other files") << u"folder"_s << u"is not a Vellora package"_s;
    QTest::newRow("regular file") << u"file"_s << u"exists and is not a folder"_s;
    QTest::newRow("missing parent folder") << u"no parent"_s << u"Could not open the folder"_s;
    QTest::newRow("database is a symbolic link") << u"database link"_s << u"is not a Vellora package"_s;
    QTest::newRow("database is a folder") << u"database folder"_s << u"is not a Vellora package"_s;
    QTest::newRow("Files is a symbolic link out")
        << u"files link"_s << u"Could not open the folder \"Files\""_s;
    QTest::newRow("Files is a file") << u"files file"_s << u"Could not open the folder \"Files\""_s;
}

void TestPackageStore::refusesToSaveOver()
{
    QFETCH(QString, setUp);
    QFETCH(QString, message);
    const QString folder = freshFolder();
    QString path = folder + u"/Target.vlrdoc"_s;
    // A folder beside the target that a link can lead into; the snapshot of the whole case folder
    // covers it.
    const QString outside = folder + u"/outside"_s;
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeFile(outside + u"/precious"_s, "precious"_ba));
    if (setUp == u"folder") {
        QVERIFY(QDir().mkpath(path));
        QVERIFY(writeFile(path + u"/letter.txt"_s, "a letter"_ba));
        // A Files folder with a record-like folder does not make a package when the database is
        // missing.
        QVERIFY(QDir().mkpath(path + u"/Files/ABC"_s));
    } else if (setUp == u"file") {
        QVERIFY(writeFile(path, "a file"_ba));
    } else if (setUp == u"no parent") {
        // The missing folder is never created, so the parent cannot be opened.
        path = folder + u"/missing/Target.vlrdoc"_s;
    } else {
        // The remaining rows start from a valid package and break one part of it.
        QVERIFY(storetest::writePackageBefore(path, storetest::scenario(u"update"_s)));
        const QString database = path + u"/Vellora.vlrdb"_s;
        const QString files = path + u"/Files"_s;
        if (setUp == u"database link") {
            QVERIFY(QFile::remove(database) && QFile::link(outside + u"/precious"_s, database));
        } else if (setUp == u"database folder") {
            QVERIFY(QFile::remove(database) && QDir().mkpath(database));
        } else if (setUp == u"files link") {
            QVERIFY(QDir(files).removeRecursively() && QFile::link(outside, files));
        } else {
            QVERIFY(QDir(files).removeRecursively() && writeFile(files, "not a folder"_ba));
        }
    }
    // Covers the whole case folder, outside included, so any write, removal or write through a
    // link by the refused save shows.
    const QMap<QString, QByteArray> before = storetest::snapshot(folder);

    QString error;
    // The tree is valid; only the target is wrong.
    QVERIFY(!writePackage(packageTree({u"N1"_s}), path, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(storetest::snapshot(folder), before);
}

void TestPackageStore::refusesMalformedTrees_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("message");

    QTest::newRow("no tree") << u"null"_s << u"is not a folder"_s;
    QTest::newRow("a file for the package") << u"file"_s << u"is not a folder"_s;
    QTest::newRow("no database") << u"no database"_s << u"no database file"_s;
    QTest::newRow("database is a folder") << u"database folder"_s << u"no database file"_s;
    QTest::newRow("no Files") << u"no files"_s << u"no folder \"Files\""_s;
    QTest::newRow("a record that is a file") << u"record file"_s << u"the record \"N9\" is not a folder"_s;
}

void TestPackageStore::refusesMalformedTrees()
{
    QFETCH(QString, shape);
    QFETCH(QString, message);
    const storetest::Scenario scenario = storetest::scenario(u"update"_s);
    const QString path = freshFolder() + u"/Archive.vlrdoc"_s;
    QVERIFY(storetest::writePackageBefore(path, scenario));
    const QMap<QString, QByteArray> before = storetest::snapshot(path);

    // A valid one-record tree, broken in one way per row.
    FileWrapper::Pointer tree = packageTree({u"N1"_s});
    if (shape == u"null")
        tree = nullptr;
    else if (shape == u"file")
        tree = FileWrapper::regularFile("x"_ba);
    else if (shape == u"no database")
        tree->removeChild(u"Vellora.vlrdb"_s);
    else if (shape == u"database folder")
        QVERIFY(tree->removeChild(u"Vellora.vlrdb"_s) &&
                tree->addChild(u"Vellora.vlrdb"_s, FileWrapper::directory()));
    else if (shape == u"no files")
        tree->removeChild(u"Files"_s);
    else
        QVERIFY(tree->child(u"Files"_s)->addChild(u"N9"_s, FileWrapper::regularFile("x"_ba)));

    QString error;
    QVERIFY(!writePackage(tree, path, &error));
    // Every tree error starts with "Could not save: ".
    QVERIFY2(error.startsWith(u"Could not save: "_s) && error.contains(message), qPrintable(error));
    // The refused save leaves the package exactly as it was.
    QCOMPARE(storetest::snapshot(path), before);
}

void TestPackageStore::readLeavesOutLeftoversAndTheSaveRemovesThem()
{
    const storetest::Scenario scenario = storetest::scenario(u"update"_s);
    const QString path = freshFolder() + u"/Archive.vlrdoc"_s;
    QVERIFY(storetest::writePackageBefore(path, scenario));
    // Leftovers at the top of the package: a cut-short database and a temporary record folder with
    // a partial file and a subfolder.
    QVERIFY(writeFile(path + u"/.tmp-9a8b7c6d5e4f3a2b-Vellora.vlrdb"_s, "half a datab"_ba));
    QVERIFY(QDir().mkpath(path + u"/.tmp-0123456789abcdef-N1/inner"_s));
    QVERIFY(writeFile(path + u"/.tmp-0123456789abcdef-N1/Scan N1"_s, "partial"_ba));
    // Saves before the names had a fixed length made shorter ones at times.
    QVERIFY(writeFile(path + u"/.tmp-fedcba98"_s, "a removed folder"_ba));
    // The snapshot includes the leftovers, so the read is held to leaving them where they are.
    const QMap<QString, QByteArray> before = storetest::snapshot(path);

    QString error;
    const FileWrapper::Pointer tree = readPackage(path, &error);
    QVERIFY2(tree, qPrintable(error));
    // The read shows only the two final names; every leftover is left out.
    QCOMPARE(tree->children().keys(), QStringList({u"Files"_s, u"Vellora.vlrdb"_s}));
    // recordsBefore is already in sorted order, so it compares directly with the map keys.
    QCOMPARE(tree->child(u"Files"_s)->children().keys(), QStringList(scenario.recordsBefore));
    // A read may be no more than a look: it changes nothing.
    QCOMPARE(storetest::snapshot(path), before);

    QVERIFY2(writePackage(storetest::treeToSave(path, scenario, &error), path, &error), qPrintable(error));
    // After the save only the two final names remain: all three leftovers are gone.
    QCOMPARE(entriesOf(path), QStringList({u"Files"_s, u"Vellora.vlrdb"_s}));
    const InvariantReport report = storetest::checkSaveInvariant(path, scenario);
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(u'\n')));
    QCOMPARE(report.version, InvariantReport::Version::After);
}

void TestPackageStore::entriesOfFilesThatAreNoFoldersStay_data()
{
    QTest::addColumn<bool>("treeAsRead");
    QTest::newRow("tree read from the package") << true;
    QTest::newRow("tree built anew") << false;
}

void TestPackageStore::entriesOfFilesThatAreNoFoldersStay()
{
    QFETCH(bool, treeAsRead);
    const storetest::Scenario scenario = storetest::scenario(u"update"_s);
    const QString path = freshFolder() + u"/Archive.vlrdoc"_s;
    QVERIFY(storetest::writePackageBefore(path, scenario));
    // A file manager keeps its view settings of a folder there.
    QVERIFY(writeFile(path + u"/Files/.directory"_s, "[Dolphin]\nViewMode=1\n"_ba));

    QString error;
    // Row true takes the tree read from disk, which leaves .directory out as no record folder; row
    // false builds a tree that never had it.
    const FileWrapper::Pointer tree =
        treeAsRead ? storetest::treeToSave(path, scenario, &error) : packageTree(scenario.recordsAfter);
    QVERIFY2(tree, qPrintable(error));
    // The file is in neither tree, yet the save must not delete it.
    QVERIFY(!tree->child(u"Files"_s)->child(u".directory"_s));
    const FileWrapper::Pointer saved = writePackage(tree, path, &error);
    QVERIFY2(saved, qPrintable(error));
    // Files holds the after records plus .directory, whose bytes are unchanged.
    QCOMPARE(entriesOf(path + u"/Files"_s), sorted(scenario.recordsAfter + QStringList{u".directory"_s}));
    QCOMPARE(storetest::snapshot(path + u"/Files"_s).value(u".directory"_s), "[Dolphin]\nViewMode=1\n"_ba);
    // And the next save, from the package as saved, too.
    QVERIFY2(writePackage(saved, path, &error), qPrintable(error));
    // The second save, from the returned tree, keeps it too.
    QVERIFY(QFile::exists(path + u"/Files/.directory"_s));
}

void TestPackageStore::recordsNamedLikeLeftoversAreRecords_data()
{
    QTest::addColumn<QString>("identifier");
    // Identifiers shaped like temporary names: full length, short digits and none.
    QTest::newRow("shape of a temporary name") << u".tmp-0123456789abcdef-N9"_s;
    QTest::newRow("short digits") << u".tmp-abc"_s;
    QTest::newRow("no digits") << u".tmp-N9"_s;
}

// Whatever a record is called, it is no leftover: saves keep their temporary names out of "Files".
void TestPackageStore::recordsNamedLikeLeftoversAreRecords()
{
    QFETCH(QString, identifier);
    const QString path = freshFolder() + u"/Archive.vlrdoc"_s;
    QString error;
    // The path does not exist yet, so this is a first save.
    QVERIFY2(writePackage(packageTree({identifier, u"N1"_s}), path, &error), qPrintable(error));
    const QMap<QString, QByteArray> before = storetest::snapshot(path);

    FileWrapper::Pointer tree = readPackage(path, &error);
    QVERIFY2(tree, qPrintable(error));
    // The read must not take the record for a leftover and change the disk.
    QCOMPARE(storetest::snapshot(path), before);
    QCOMPARE(tree->child(u"Files"_s)->children().keys(), sorted({identifier, u"N1"_s}));
    // Saved again with one more record, and once more as saved.
    QVERIFY(tree->child(u"Files"_s)->addChild(u"N2"_s, storetest::recordNode(u"N2"_s)));
    // tree now holds the save's result, so the last save starts from a tree that reads from the
    // package.
    tree = writePackage(tree, path, &error);
    QVERIFY2(tree, qPrintable(error));
    QVERIFY2(writePackage(tree, path, &error), qPrintable(error));
    QCOMPARE(entriesOf(path + u"/Files"_s), sorted({identifier, u"N1"_s, u"N2"_s}));
    // The record keeps exactly its own files.
    QCOMPARE(storetest::snapshot(path + u"/Files/"_s + identifier).keys(),
             QStringList(storetest::recordFiles(identifier).keys()));
}

void TestPackageStore::readRefusesWhatIsNoPackage_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing folder") << u"missing"_s << u"could not be opened as a folder"_s;
    QTest::newRow("no database") << u"no database"_s << u"holds no database file \"Vellora.vlrdb\""_s;
    QTest::newRow("database is a folder") << u"database folder"_s << u"holds no database file"_s;
    QTest::newRow("Files is a file") << u"files file"_s << u"\"Files\" is not a folder"_s;
}

void TestPackageStore::readRefusesWhatIsNoPackage()
{
    QFETCH(QString, setUp);
    QFETCH(QString, message);
    const QString path = freshFolder() + u"/Archive.vlrdoc"_s;
    // Every row but the missing folder starts from a valid package and breaks one part.
    if (setUp != u"missing")
        QVERIFY(storetest::writePackageBefore(path, storetest::scenario(u"update"_s)));
    if (setUp == u"no database" || setUp == u"database folder")
        QVERIFY(QFile::remove(path + u"/Vellora.vlrdb"_s));
    if (setUp == u"database folder")
        QVERIFY(QDir().mkpath(path + u"/Vellora.vlrdb"_s));
    if (setUp == u"files file")
        QVERIFY(QDir(path + u"/Files"_s).removeRecursively() && writeFile(path + u"/Files"_s, "x"_ba));

    QString error;
    QVERIFY(!readPackage(path, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestPackageStore::opensAndSavesAPackageWithoutFiles()
{
    // Nothing imported yet: the folder "Files" may be missing, and the save adds it.
    const QString path = freshFolder() + u"/Archive.vlrdoc"_s;
    // A package folder holding only a database that lists no records.
    QVERIFY(QDir().mkpath(path));
    QVERIFY(writeFile(path + u"/Vellora.vlrdb"_s, storetest::standInDatabase(u"empty"_s, {})));
    QString error;
    const FileWrapper::Pointer tree = readPackage(path, &error);
    QVERIFY2(tree, qPrintable(error));
    // A missing Files folder gives no child at all, not an empty one.
    QVERIFY(!tree->child(u"Files"_s));

    QVERIFY2(writePackage(packageTree({u"N1"_s}), path, &error), qPrintable(error));
    // The save creates Files holding just the one record.
    QCOMPARE(entriesOf(path + u"/Files"_s), QStringList({u"N1"_s}));
}

QTEST_GUILESS_MAIN(TestPackageStore)
#include "tst_packagestore.moc"
