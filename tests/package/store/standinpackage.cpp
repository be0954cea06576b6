#include "standinpackage.h"

#include "package/store/packagestore.h"
#include "platform/filewrapper/beneathopen.h"

#include <QDir>
#include <QFile>

#include <QFileInfo>

#include <unistd.h>

using namespace Qt::StringLiterals;
using vellora::FileWrapper;

namespace storetest {

namespace {

// databaseRecords checks only that the first line starts with this text; the version text after it
// is not looked at.
constexpr char DatabaseMagic[] = "stand-in database";

QByteArray patterned(const QByteArray &seed, qsizetype size)
{
    // The same seed and size always give the same bytes. Example: seed "ab" and size 10 give
    // "ab#0\nab#1\n"; with size 7 the second round is cut to "ab#0\nab".
    QByteArray bytes;
    bytes.reserve(size);
    for (int round = 0; bytes.size() < size; ++round)
        bytes += seed + '#' + QByteArray::number(round) + '\n';
    bytes.truncate(size);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // flush is part of the result, so a write error that shows only when the bytes reach the file
    // fails the setup.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

RecordFiles recordFiles(const QString &identifier)
{
    // Each record has two files: the entry, 3000 bytes, and the preview, an 8-byte header plus
    // 1500 bytes, 1508 in all.
    const QString name = u"Scan "_s + identifier;
    return {{name, patterned("entry of " + identifier.toUtf8(), 3000)},
            {name + u".png"_s,
             QByteArray("\x89PNG\r\n\x1a\n", 8) + patterned("preview of " + identifier.toUtf8(), 1500)}};
}

FileWrapper::Pointer recordNode(const QString &identifier, const QString &stagingFolder)
{
    const RecordFiles files = recordFiles(identifier);
    FileWrapper::Pointer folder = FileWrapper::directory();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        FileWrapper::Pointer file = FileWrapper::regularFile(it.value());
        // Where the disk refuses the unnamed file (the fault tests fill it or fail its calls), the
        // bytes stay in memory, so that the fault meets the save under test.
        if (!stagingFolder.isEmpty() && !it.key().endsWith(u".png"_s)) {
            // Only the entry is staged, since the preview's name ends in .png. If the unnamed file
            // cannot be made or the write comes up short, file keeps the in-memory node, so the
            // record is built either way.
            const auto staged = FileWrapper::createUnnamedFile(stagingFolder);
            if (staged && ::write(staged->fd(), it.value().constData(), size_t(it.value().size())) ==
                              ssize_t(it.value().size()))
                file = FileWrapper::fileAt(staged);
        }
        // qFatal ends the whole test process, since this helper returns a value and cannot use
        // QVERIFY.
        if (!file || !folder->addChild(it.key(), file))
            qFatal("cannot add %s", qPrintable(it.key()));
    }
    return folder;
}

QByteArray standInDatabase(const QString &version, const QStringList &records, qsizetype padding)
{
    QByteArray bytes = QByteArray(DatabaseMagic) + ' ' + version.toUtf8() + '\n';
    for (const QString &record : records)
        bytes += "record " + record.toUtf8() + '\n';
    bytes += "end\n";
    return bytes + patterned("padding", padding);
}

std::optional<QStringList> databaseRecords(const QByteArray &database)
{
    // Lines after "end", padding included, are never read. A line before "end" that is not a
    // record line, or a missing "end", gives nullopt, so truncated or foreign bytes list nothing.
    const QList<QByteArray> lines = database.split('\n');
    if (lines.isEmpty() || !lines.first().startsWith(DatabaseMagic))
        return std::nullopt;
    QStringList records;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i] == "end")
            return records;
        if (!lines[i].startsWith("record "))
            return std::nullopt;
        // mid(7) drops the 7 characters of the "record " prefix.
        records.append(QString::fromUtf8(lines[i].mid(7)));
    }
    return std::nullopt;
}

QStringList Scenario::knownRecords() const
{
    // Records kept across the save stand in both lists; each is left once, in the order first
    // seen.
    QStringList known = recordsBefore + recordsAfter;
    known.removeDuplicates();
    return known;
}

Scenario scenario(const QString &name)
{
    const QStringList added{u"N1-0C4E"_s, u"N2-77A0"_s, u"N3-E51B"_s};
    // An empty databaseBefore is what makes createsPackage true for this scenario.
    if (name == u"create")
        return {name, {}, added, {}, standInDatabase(u"new"_s, added, 48 * 1024)};
    const QStringList before{u"R1-9F2D"_s, u"R2-13B7"_s, u"R3-A0C9"_s};
    // Keeps the first and third old records, drops the second and adds the three new ones: five
    // records after, six known across both versions.
    const QStringList after{before[0], before[2], added[0], added[1], added[2]};
    // The new database is larger than a few pages, so a nearly full disk cuts it short.
    return {u"update"_s, before, after, standInDatabase(u"before"_s, before, 6 * 1024),
            standInDatabase(u"after"_s, after, 48 * 1024)};
}

bool writePackageBefore(const QString &packagePath, const Scenario &scenario)
{
    // A first save starts with no package on disk, so nothing is laid out.
    if (scenario.createsPackage())
        return true;
    // Any failed step returns false at once, possibly leaving a partial package behind.
    if (!QDir().mkpath(packagePath + u"/Files"_s) ||
        !writeFile(packagePath + u"/Vellora.vlrdb"_s, scenario.databaseBefore))
        return false;
    for (const QString &record : scenario.recordsBefore) {
        const QString folder = packagePath + u"/Files/"_s + record;
        if (!QDir().mkpath(folder))
            return false;
        const RecordFiles files = recordFiles(record);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!writeFile(folder + u'/' + it.key(), it.value()))
                return false;
        }
    }
    return true;
}

FileWrapper::Pointer treeToSave(const QString &packagePath, const Scenario &scenario, QString *errorString)
{
    FileWrapper::Pointer package = FileWrapper::directory();
    FileWrapper::Pointer files = FileWrapper::directory();
    if (!scenario.createsPackage()) {
        package = vellora::package::readPackage(packagePath, errorString);
        if (!package)
            return nullptr;
        files = package->child(u"Files"_s);
        package->removeChild(u"Vellora.vlrdb"_s);
    } else if (!package->addChild(u"Files"_s, files, errorString)) {
        return nullptr;
    }
    // Records that the after version drops leave the tree, so the save must remove their folders.
    for (const QString &record : scenario.recordsBefore) {
        if (!scenario.recordsAfter.contains(record))
            files->removeChild(record);
    }
    // New records come from memory, whatever the disk may hold under their names.
    for (const QString &record : scenario.recordsAfter) {
        if (scenario.recordsBefore.contains(record))
            continue;
        // Clears whatever node was read under a new record's name, such as a stray folder a test
        // planted, so its files come from recordNode.
        files->removeChild(record);
        const QString stagingFolder =
            scenario.createsPackage() ? QFileInfo(packagePath).absolutePath() : packagePath;
        if (!files->addChild(record, recordNode(record, stagingFolder), errorString))
            return nullptr;
    }
    // Added last, in place of the database node removed above or into the fresh tree.
    if (!package->addChild(u"Vellora.vlrdb"_s, FileWrapper::regularFile(scenario.databaseAfter), errorString))
        return nullptr;
    return package;
}

} // namespace storetest
