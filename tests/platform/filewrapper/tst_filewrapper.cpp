/*
 * Qt tests for FileWrapper, an in-memory tree of folder and regular-file nodes that is written to
 * disk and read back, and for the file-name rules the nodes enforce. The helpers build small trees
 * with directoryOf and samplePackage and check them with compareTrees. The data-driven slots cover
 * name validity and fitFileName shortening. The other slots cover building node trees,
 * round-tripping a package through writeTree and readTree, reading file contents from disk only
 * when asked, and refusing links, FIFOs, non-UTF-8 names, deep nesting and entries replaced after
 * listing. The last slot checks how a staged unnamed file is placed into a written tree.
 */
#include "platform/filewrapper/beneathopen.h"
#include "platform/filewrapper/filename.h"
#include "platform/filewrapper/filewrapper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vellora::FileWrapper;

namespace {

// Returns true only when the file opens and every byte is written; a short write counts as
// failure. WriteOnly replaces any earlier contents, which the tests rely on when they rewrite an
// entry under the same name.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Builds a folder node from name/node pairs. A refused name aborts the whole run with qFatal,
// because this helper has no way to report a QTest failure to its caller.
FileWrapper::Pointer directoryOf(std::initializer_list<std::pair<QString, FileWrapper::Pointer>> children)
{
    FileWrapper::Pointer directory = FileWrapper::directory();
    for (const auto &[name, child] : children) {
        if (!directory->addChild(name, child))
            qFatal("cannot add %s", qPrintable(name));
    }
    return directory;
}

// A package as the archive lays it out: the database and record folders.
FileWrapper::Pointer samplePackage()
{
    // The record folder holds one entry plus a second file beside it. An empty record folder and a
    // zero-byte file are added below, so the round trip also covers empty cases.
    const FileWrapper::Pointer record =
        directoryOf({{u"Scan 7"_s, FileWrapper::regularFile("entry bytes"_ba)},
                     {u"Scan 7.png"_s, FileWrapper::regularFile(QByteArray("\x89PNG\r\n", 6))}});
    return directoryOf({{u"Vellora.vlrdb"_s, FileWrapper::regularFile("bplist00 database"_ba)},
                        {u"Files"_s, directoryOf({{u"0F3A-record"_s, record},
                                                  {u"empty-record"_s, FileWrapper::directory()}})},
                        {u"empty file"_s, FileWrapper::regularFile(QByteArray())}});
}

// Compares structure and bytes, reading files from disk where the node has not loaded them.
void compareTrees(const FileWrapper &actual, const FileWrapper &expected, const QString &where)
{
    // QCOMPARE inside a helper returns only from the helper, not from the calling test, so each
    // recursion level checks currentTestFailed itself.
    QCOMPARE(actual.type(), expected.type());
    if (expected.isRegularFile()) {
        QCOMPARE(actual.size(), expected.size());
        QString error;
        // For a node read from disk this reads the file now, so a read error is reported with the
        // node's path through the error text.
        const std::optional<QByteArray> bytes = actual.contents(&error);
        QVERIFY2(bytes, qPrintable(where + u": "_s + error));
        QCOMPARE(*bytes, *expected.contents());
        return;
    }
    // Equal key lists guarantee that actual.child(it.key()) below finds a node and is never
    // dereferenced as null.
    QCOMPARE(actual.children().keys(), expected.children().keys());
    for (auto it = expected.children().cbegin(); it != expected.children().cend(); ++it) {
        compareTrees(*actual.child(it.key()), *it.value(), where + u'/' + it.key());
        // Stops at the first mismatch so that later comparisons do not pile up more failures or
        // reach children that do not match.
        if (QTest::currentTestFailed())
            return;
    }
}

} // namespace

// Test class whose private slots QTest runs in declaration order. Each slot named with _data
// supplies rows to the slot of the same name without the suffix.
class TestFileWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNames_data();
    void fileNames();
    void namesFitTheLimit_data();
    void namesFitTheLimit();
    void childrenByName();
    void refusesLoops();
    void writesAndReadsBackTree();
    void readsFilesOnlyWhenAsked();
    void streamsFileContents();
    void refusesOversizedContents();
    void refusesWritingOverExistingFolder();
    void refusesSymbolicLinks_data();
    void refusesSymbolicLinks();
    void refusesFifoWithoutHanging();
    void refusesEntriesSwappedAfterListing_data();
    void refusesEntriesSwappedAfterListing();
    void refusesNameThatIsNotUtf8();
    void refusesDeepNesting();
    void acceptsRootReachedThroughLink();
    void unnamedFileIsLinkedOrCopied_data();
    void unnamedFileIsLinkedOrCopied();
};

void TestFileWrapper::fileNames_data()
{
    QTest::addColumn<QString>("name");
    // An empty reason marks a valid name. Otherwise it is the exact text that both isValidFileName
    // and addChild must report.
    QTest::addColumn<QString>("reason"); // empty: valid

    QTest::newRow("plain") << u"Invoice 2025-03"_s << QString();
    QTest::newRow("with extension") << u"Invoice.pdf.png"_s << QString();
    QTest::newRow("hidden file") << u".hidden"_s << QString();
    QTest::newRow("three dots") << u"..."_s << QString();
    QTest::newRow("non-ascii") << u"Grüße 書類"_s << QString();
    QTest::newRow("255 bytes") << QString(255, u'x') << QString();
    // The limit counts UTF-8 bytes, not characters: 127 two-byte characters plus one 'x' make 254
    // + 1 = 255 bytes, which is accepted.
    QTest::newRow("255 bytes in two-byte characters") << QString(127, u'ä') + u'x' << QString();

    QTest::newRow("empty") << QString() << u"the name is empty"_s;
    QTest::newRow("dot") << u"."_s << u"\".\" is not a file name"_s;
    QTest::newRow("dot dot") << u".."_s << u"\"..\" is not a file name"_s;
    QTest::newRow("climbing out") << u"../x"_s << u"\"../x\" contains \"/\""_s;
    QTest::newRow("absolute") << u"/etc"_s << u"\"/etc\" contains \"/\""_s;
    QTest::newRow("two components") << u"Files/x"_s << u"\"Files/x\" contains \"/\""_s;
    QTest::newRow("NUL") << u"a"_s + QChar(u'\0') + u"b"_s << u"the name contains a NUL character"_s;
    QTest::newRow("256 bytes") << QString(256, u'x') << u"the name is longer than 255 bytes"_s;
    // 128 two-byte characters are 256 bytes, one over the limit, even though the string has only
    // 128 characters.
    QTest::newRow("256 bytes in two-byte characters")
        << QString(128, u'ä') << u"the name is longer than 255 bytes"_s;
    QTest::newRow("lone surrogate") << u"a"_s + QChar(0xD800) << u"the name is not valid Unicode"_s;
}

void TestFileWrapper::namesFitTheLimit_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");

    // fitFileName keeps the suffix whole and shortens the base until the UTF-8 result fits in 255
    // bytes.
    QTest::newRow("short enough") << u"Invoice"_s << u" (2).pdf"_s << u"Invoice (2).pdf"_s;
    QTest::newRow("exactly 255 bytes") << QString(251, u'x') << u".pdf"_s << QString(251, u'x') + u".pdf"_s;
    // " (12).pdf" is 9 bytes, leaving 255 - 9 = 246 bytes for the base, so 9 of its 255 'x'
    // characters are dropped.
    QTest::newRow("base shortened") << QString(255, u'x') << u" (12).pdf"_s
                                    << QString(246, u'x') + u" (12).pdf"_s;
    // Characters are never cut in half: two-byte ones, pairs of surrogates, combining marks.
    QTest::newRow("two-byte characters") << QString(200, u'ä') << u".txt"_s << QString(125, u'ä') + u".txt"_s;
    // Each of these characters is 4 bytes in UTF-8 (a surrogate pair in QString), so 251 / 4 gives
    // 62 whole characters, using 248 bytes.
    QTest::newRow("characters beyond the first plane") << QString(u"\U0001F4C4"_s).repeated(70) << u".txt"_s
                                                       << QString(u"\U0001F4C4"_s).repeated(62) + u".txt"_s;
    // Each "e" plus combining accent is 1 + 2 = 3 bytes and is kept or dropped as a unit: 251 / 3
    // gives 83 pairs (249 bytes).
    QTest::newRow("combining marks") << QString(u"e\u0301"_s).repeated(100) << u".txt"_s
                                     << QString(u"e\u0301"_s).repeated(83) + u".txt"_s;
    // When the suffix alone overflows, the expected result keeps the base "a" and cuts the suffix
    // to 254 bytes, so the name is exactly 1 + 254 = 255 bytes.
    QTest::newRow("suffix too long on its own")
        << u"a"_s << u"."_s + QString(300, u'y') << u"a."_s + QString(253, u'y');
}

void TestFileWrapper::namesFitTheLimit()
{
    QFETCH(QString, base);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    const QString name = vellora::fitFileName(base, suffix);
    QCOMPARE(name, expected);
    // Every fitted name must itself pass the name check, not just match the expected string.
    QVERIFY(vellora::isValidFileName(name));
}

void TestFileWrapper::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QString why;
    // The verdict and the message are checked separately. A valid name must leave why empty, since
    // reason is empty for those rows.
    QCOMPARE(vellora::isValidFileName(name, &why), reason.isEmpty());
    QCOMPARE(why, reason);

    // Directory nodes apply the same rule.
    FileWrapper::Pointer directory = FileWrapper::directory();
    QString error;
    // addChild must give the same verdict and the same text as isValidFileName for every row.
    QCOMPARE(directory->addChild(name, FileWrapper::regularFile({}), &error), reason.isEmpty());
    QCOMPARE(error, reason);
}

void TestFileWrapper::childrenByName()
{
    FileWrapper::Pointer files = FileWrapper::directory();
    FileWrapper::Pointer entry = FileWrapper::regularFile("bytes"_ba);
    QVERIFY(files->addChild(u"entry"_s, entry));
    QCOMPARE(files->child(u"entry"_s), entry);
    QCOMPARE(files->child(u"missing"_s), nullptr);

    QString error;
    // A duplicate name is refused, and the first child stays in place, as the removeChild check
    // below confirms.
    QVERIFY(!files->addChild(u"entry"_s, FileWrapper::regularFile({}), &error));
    QCOMPARE(error, u"\"entry\" already exists"_s);
    QVERIFY(!entry->addChild(u"inside"_s, FileWrapper::regularFile({}), &error));
    QCOMPARE(error, u"\"inside\" cannot be added to a regular file"_s);
    QVERIFY(!files->addChild(u"nothing"_s, nullptr, &error));
    QCOMPARE(error, u"\"nothing\" has no node"_s);

    // removeChild hands back the removed node, and a second removal of the same name yields
    // nullptr instead of failing.
    QCOMPARE(files->removeChild(u"entry"_s), entry);
    QCOMPARE(files->removeChild(u"entry"_s), nullptr);
    QVERIFY(files->children().isEmpty());
}

void TestFileWrapper::refusesLoops()
{
    FileWrapper::Pointer package = FileWrapper::directory();
    FileWrapper::Pointer files = FileWrapper::directory();
    QVERIFY(package->addChild(u"Files"_s, files));
    QString error;
    // Files already sits inside package, so adding package under Files would make a cycle;
    // addChild must refuse it.
    QVERIFY(!files->addChild(u"package"_s, package, &error));
    QCOMPARE(error, u"\"package\" would contain itself"_s);
    // Adding a folder to itself is the one-level case of the same cycle check.
    QVERIFY(!package->addChild(u"self"_s, package, &error));
    QCOMPARE(error, u"\"self\" would contain itself"_s);
}

void TestFileWrapper::writesAndReadsBackTree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Archive.vlrdoc"_s);
    const FileWrapper::Pointer package = samplePackage();
    QString error;
    QVERIFY2(package->writeTree(path, &error), qPrintable(error));
    // The deepest file is checked on disk directly, independent of readTree, to show that nested
    // folders were created.
    QVERIFY(QFile::exists(path + u"/Files/0F3A-record/Scan 7.png"_s));

    // The tree read back is compared against the in-memory original, including the empty folder
    // and the zero-byte file.
    const FileWrapper::Pointer read = FileWrapper::readTree(path, &error);
    QVERIFY2(read, qPrintable(error));
    compareTrees(*read, *package, path);

    // A tree read from disk writes out again, copying the files it never loaded.
    const QString copy = dir.filePath(u"Copy.vlrdoc"_s);
    // The files in read were never loaded into memory, so this second write must copy them from
    // the first package on disk.
    QVERIFY2(read->writeTree(copy, &error), qPrintable(error));
    const FileWrapper::Pointer copied = FileWrapper::readTree(copy, &error);
    QVERIFY2(copied, qPrintable(error));
    compareTrees(*copied, *package, copy);
}

void TestFileWrapper::readsFilesOnlyWhenAsked()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(u"entry"_s), "first"_ba));
    const FileWrapper::Pointer tree = FileWrapper::readTree(dir.path());
    QVERIFY(tree);
    const FileWrapper::Pointer entry = tree->child(u"entry"_s);
    QVERIFY(entry && entry->isRegularFile());
    // Listing records only the file's size (5 bytes for "first") and does not load its bytes.
    QVERIFY(!entry->isInMemory());
    QCOMPARE(entry->size(), 5);

    QVERIFY(writeFile(dir.filePath(u"entry"_s), "later"_ba));
    // "later" has the same 5 bytes as "first", so the size check passes, and contents returns the
    // new bytes: they are read now, not at listing.
    QCOMPARE(entry->contents(), std::optional<QByteArray>("later"_ba));

    QVERIFY(writeFile(dir.filePath(u"entry"_s), "grown larger"_ba));
    QString error;
    QVERIFY(!entry->contents(&error));
    // "grown larger" is 12 bytes against the 5 recorded at listing, so contents refuses and names
    // both sizes.
    QCOMPARE(error, u"\"entry\" changed size since it was listed (12 bytes, was 5)"_s);
}

void TestFileWrapper::streamsFileContents()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 3 MiB plus 17 bytes with a repeating byte pattern, so that 100,000-byte reads end on a
    // partial chunk and misplaced chunks would not compare equal.
    QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    QVERIFY(writeFile(dir.filePath(u"large"_s), bytes));
    const FileWrapper::Pointer tree = FileWrapper::readTree(dir.path());
    QVERIFY(tree);
    // open returns a QIODevice reading from the file on disk, whose whole contents are then
    // gathered in chunks until atEnd.
    const std::unique_ptr<QIODevice> stream = tree->child(u"large"_s)->open();
    QVERIFY(stream);
    QByteArray read;
    while (!stream->atEnd())
        read += stream->read(100'000);
    QCOMPARE(read, bytes);
}

void TestFileWrapper::refusesOversizedContents()
{
    QString error;
    // The second argument caps the size: a 5-byte file fails with a cap of 4 and passes with a cap
    // of 5, so the cap is inclusive.
    QVERIFY(!FileWrapper::regularFile("12345"_ba)->contents(&error, 4));
    QCOMPARE(error, u"the file is larger than 4 bytes"_s);
    QVERIFY(FileWrapper::regularFile("12345"_ba)->contents(&error, 5));
}

void TestFileWrapper::refusesWritingOverExistingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    // The temporary folder already exists, and writeTree refuses to write into it. The text after
    // the colon is the system message for an existing path.
    QVERIFY(!samplePackage()->writeTree(dir.path(), &error));
    QCOMPARE(error, u"\"%1\" could not be created: File exists"_s.arg(dir.path()));
    // Only a folder node can be the root of writeTree; a regular file is refused before anything
    // is created.
    QVERIFY(!FileWrapper::regularFile({})->writeTree(dir.filePath(u"x"_s), &error));
    QCOMPARE(error, u"only a folder can be written as a tree"_s);
}

void TestFileWrapper::refusesSymbolicLinks_data()
{
    // Relative to the package root; the same relative path is expected in the error message.
    QTest::addColumn<QString>("linkPath"); // inside the package
    QTest::addColumn<QString>("target");

    QTest::newRow("database as link to a file outside") << u"Vellora.vlrdb"_s << u"/etc/hostname"_s;
    QTest::newRow("Files as link to /etc") << u"Files"_s << u"/etc"_s;
    QTest::newRow("record folder as link") << u"Files/record"_s << u"/tmp"_s;
    QTest::newRow("entry as link to /dev/zero") << u"Files/record2/entry"_s << u"/dev/zero"_s;
    // Even a link that points at a file inside the package is refused, not only links that lead
    // outside it.
    QTest::newRow("link inside the package") << u"alias"_s << u"Vellora.vlrdb"_s;
    QTest::newRow("dangling link") << u"gone"_s << u"nowhere/at/all"_s;
}

void TestFileWrapper::refusesSymbolicLinks()
{
    QFETCH(QString, linkPath);
    QFETCH(QString, target);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString package = dir.filePath(u"p.vlrdoc"_s);
    QVERIFY(QDir().mkpath(package + u"/Files/record2"_s));
    // The database file is written unless this row makes it the link, because symlink fails when
    // its path already exists.
    if (linkPath != u"Vellora.vlrdb")
        QVERIFY(writeFile(package + u"/Vellora.vlrdb"_s, "db"_ba));
    if (linkPath == u"Files") {
        // The Files folder is removed so the link can take its name. In the other rows the link's
        // parent exists and its own name is still free.
        QVERIFY(QDir(package + u"/Files"_s).removeRecursively());
    }
    QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                       QFile::encodeName(package + u'/' + linkPath).constData()),
             0);

    QString error;
    QVERIFY(!FileWrapper::readTree(package, &error));
    // The message names the package path and then the offending entry relative to it.
    QCOMPARE(error, u"\"%1\": \"%2\" is a symbolic link"_s.arg(package, linkPath));
}

void TestFileWrapper::refusesFifoWithoutHanging()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(u"Files/record"_s)));
    // Opening a FIFO for reading blocks until a writer appears, so readTree must detect its type
    // without a plain open or the test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(u"Files/record/entry"_s)).constData(), 0600), 0);
    QString error;
    QVERIFY(!FileWrapper::readTree(dir.path(), &error));
    QCOMPARE(error, u"\"%1\": \"Files/record/entry\" is not a regular file or a folder"_s.arg(dir.path()));
}

void TestFileWrapper::refusesEntriesSwappedAfterListing_data()
{
    QTest::addColumn<QString>("swap"); // what takes the entry's place once the tree has been read
    QTest::addColumn<QString>("error");

    QTest::newRow("file swapped for a FIFO")
        << u"fifo"_s << u"\"Files/record/entry\" is no longer a regular file"_s;
    QTest::newRow("file swapped for a link")
        << u"file link"_s << u"\"Files/record/entry\" is a symbolic link or lies behind one"_s;
    QTest::newRow("folder swapped for a link")
        << u"folder link"_s << u"\"Files/record/entry\" is a symbolic link or lies behind one"_s;
}

void TestFileWrapper::refusesEntriesSwappedAfterListing()
{
    QFETCH(QString, swap);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString record = dir.filePath(u"Files/record"_s);
    QVERIFY(QDir().mkpath(record));
    QVERIFY(writeFile(record + u"/entry"_s, "12345"_ba));
    // The outside file has the same 5 bytes length as the real entry, so a size check alone cannot
    // tell the swapped file apart.
    QVERIFY(writeFile(outside.filePath(u"entry"_s), "54321"_ba));
    const FileWrapper::Pointer tree = FileWrapper::readTree(dir.path());
    QVERIFY(tree);
    // The tree is listed while the entry is a genuine regular file; the swap below happens between
    // listing and reading.
    const FileWrapper::Pointer entry = tree->child(u"Files"_s)->child(u"record"_s)->child(u"entry"_s);
    QVERIFY(entry);

    if (swap == u"fifo") {
        QVERIFY(QFile::remove(record + u"/entry"_s));
        QCOMPARE(::mkfifo(QFile::encodeName(record + u"/entry"_s).constData(), 0600), 0);
    } else if (swap == u"file link") {
        QVERIFY(QFile::remove(record + u"/entry"_s));
        QVERIFY(QFile::link(outside.filePath(u"entry"_s), record + u"/entry"_s));
    } else {
        QVERIFY(QDir(record).removeRecursively());
        // The whole record folder is replaced by a link to the outside folder, which holds a file
        // of the same name and size, so the link must be caught on the path above the entry.
        QVERIFY(QFile::link(outside.path(), record));
    }
    QString message;
    // contents must recheck the entry on disk at read time and report the relative path with the
    // reason given for the row.
    QVERIFY(!entry->contents(&message));
    QCOMPARE(message, error);
}

void TestFileWrapper::refusesNameThatIsNotUtf8()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The name is built from raw bytes that do not form valid UTF-8, which QString cannot
    // represent; it is created with plain POSIX calls.
    const QByteArray name = QFile::encodeName(dir.path()) + "/bad\xFF\xFEname";
    const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    QString error;
    // The result is saved before the unlink, because a failing QVERIFY returns at once and would
    // leave the file behind.
    const bool refused = !FileWrapper::readTree(dir.path(), &error);
    // QTemporaryDir cannot name this file to remove it.
    ::unlink(name.constData());
    QVERIFY(refused);
    // "." stands for the folder holding the bad name, here the package root itself.
    QCOMPARE(error, u"\"%1\": a name in \".\" is not valid UTF-8"_s.arg(dir.path()));
}

void TestFileWrapper::refusesDeepNesting()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.path();
    // Exactly MaxReadDepth nested folders must still be accepted.
    for (int i = 0; i < FileWrapper::MaxReadDepth; ++i)
        path += u"/d"_s;
    QVERIFY(QDir().mkpath(path));
    QVERIFY(FileWrapper::readTree(dir.path()));

    // One more level goes past the limit. The expected text hard-codes 32, so it must change along
    // with MaxReadDepth.
    QVERIFY(QDir().mkpath(path + u"/d"_s));
    QString error;
    QVERIFY(!FileWrapper::readTree(dir.path(), &error));
    QVERIFY2(error.endsWith(u"is nested deeper than 32 folders"_s), qPrintable(error));
}

void TestFileWrapper::acceptsRootReachedThroughLink()
{
    // Only what lies inside the package is held to the no-links rule; the user may keep the
    // package itself anywhere.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(u"real"_s)));
    QVERIFY(writeFile(dir.filePath(u"real/Vellora.vlrdb"_s), "db"_ba));
    // The package is reached through a link named alias. Only entries inside it are held to the
    // no-links rule, so readTree must accept this root path.
    QVERIFY(QFile::link(dir.filePath(u"real"_s), dir.filePath(u"alias"_s)));
    const FileWrapper::Pointer tree = FileWrapper::readTree(dir.filePath(u"alias"_s));
    QVERIFY(tree);
    QCOMPARE(tree->child(u"Vellora.vlrdb"_s)->contents(), std::optional<QByteArray>("db"_ba));
}

// A file written to an unnamed temporary file gets its name at the tree write: by a link on the
// same file system (the very file, not copied again), by a copy elsewhere. Nothing is left behind
// beside the tree either way, and the file must not change size meanwhile.
void TestFileWrapper::unnamedFileIsLinkedOrCopied_data()
{
    QTest::addColumn<QString>("stagingFolder");
    QTest::addColumn<bool>("linked");
    // An empty staging folder means staging inside dir itself, on the same file system as the tree
    // about to be written there.
    QTest::newRow("same file system") << QString() << true;
    QTest::newRow("other file system") << u"/dev/shm"_s << false;
}

void TestFileWrapper::unnamedFileIsLinkedOrCopied()
{
    QFETCH(QString, stagingFolder);
    QFETCH(bool, linked);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // /dev/shm is used as a second file system; without it the row is skipped instead of failed.
    if (!stagingFolder.isEmpty() && !QFileInfo(stagingFolder).isDir())
        QSKIP("no second file system to stage on");
    QString error;
    const auto staged =
        FileWrapper::createUnnamedFile(stagingFolder.isEmpty() ? dir.path() : stagingFolder, &error);
    QVERIFY2(staged, qPrintable(error));
    // 12 bytes repeated 10,000 times gives 120,000 bytes, which the file records as its size when
    // handed to fileAt.
    const QByteArray bytes = QByteArray("entry bytes ").repeated(10'000);
    QCOMPARE(::write(staged->fd(), bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    const FileWrapper::Pointer file = FileWrapper::fileAt(staged, &error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->size(), bytes.size());
    QCOMPARE(file->contents(), std::optional<QByteArray>(bytes));
    // The staged file has no name, so nothing may appear in dir even after it has been written and
    // read.
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    const QString path = dir.filePath(u"record"_s);
    QVERIFY2(directoryOf({{u"entry"_s, file}})->writeTree(path, &error), qPrintable(error));
    QFile written(path + u"/entry"_s);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);
    struct stat stagedStatus
    {
    };
    struct stat writtenStatus
    {
    };
    QCOMPARE(::fstat(staged->fd(), &stagedStatus), 0);
    QCOMPARE(::fstat(written.handle(), &writtenStatus), 0);
    // Same inode and device means the written entry is the staged file itself, linked into place.
    // Different ones mean it was copied.
    QCOMPARE(stagedStatus.st_ino == writtenStatus.st_ino && stagedStatus.st_dev == writtenStatus.st_dev,
             linked);
    // Only the written tree remains in dir; no leftover temporary name sits beside it in either
    // case.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"record"_s});

    // A file that changed size since it was handed over is not written.
    QCOMPARE(::write(staged->fd(), "more", 4), ssize_t(4));
    // 4 more bytes make the staged file 120,004 bytes against the 120,000 recorded by fileAt, so
    // the second write is refused.
    QVERIFY(!directoryOf({{u"entry"_s, file}})->writeTree(dir.filePath(u"again"_s), &error));
    QVERIFY2(error.contains(u"changed size"_s), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestFileWrapper)
#include "tst_filewrapper.moc"
