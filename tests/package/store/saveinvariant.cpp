/*
 * Checks, with plain directory listings and file reads, what a save left at a package path against
 * a scenario's before and after versions. checkSaveInvariant snapshots the package, reads it
 * through the store and compares snapshots to prove the read changed nothing. It then classifies
 * the database bytes as the before or after version. It walks both the records that database lists
 * and every name in Files through recordProblems, which compares each record folder's names and
 * bytes with recordFiles. isTemporaryName splits names into leftovers and final names, so
 * leftovers may stand in the package folder but not appear in the tree read.
 */
#include "saveinvariant.h"

#include "disksnapshot.h"

#include "package/store/packagestore.h"
#include "package/store/temporaryname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace storetest {

namespace {

// Hidden and System make dot-names and special files such as links and FIFOs show up;
// NoDotAndDotDot drops the two self and parent entries so that listings compare directly with
// expected name lists.
constexpr auto EverythingInFolder = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QStringList namesIn(const QString &folder)
{
    // Sorted by name, so that recordProblems can compare the listing with the sorted keys of a
    // QMap.
    return QDir(folder).entryList(EverythingInFolder, QDir::Name);
}

QStringList temporaryNamesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : namesIn(folder)) {
        if (vellora::package::isTemporaryName(name))
            found.append(name);
    }
    return found;
}

QStringList finalNamesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : namesIn(folder)) {
        if (!vellora::package::isTemporaryName(name))
            found.append(name);
    }
    return found;
}

// Read with plain file access, independent of the code under test.
std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    // A symbolic link counts as unreadable even when its target exists, so a link standing where a
    // record file belongs is reported rather than followed.
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Problems with the record folder `identifier`: anything but exactly its files and bytes.
QStringList recordProblems(const QString &filesFolder, const QString &identifier)
{
    const QString folder = filesFolder + u'/' + identifier;
    const QFileInfo info(folder);
    // The isSymLink test comes first, so a link to a folder is also reported as missing instead of
    // passing the isDir test through its target.
    if (info.isSymLink() || !info.isDir())
        return {u"record folder %1 is missing"_s.arg(identifier)};
    const RecordFiles expected = recordFiles(identifier);
    QStringList problems;
    // Exact comparison: an extra file, a missing one or a leftover inside the folder each makes
    // the lists differ.
    if (namesIn(folder) != QStringList(expected.keys()))
        problems.append(u"record folder %1 holds %2"_s.arg(identifier, namesIn(folder).join(u", "_s)));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const std::optional<QByteArray> bytes = fileBytes(folder + u'/' + it.key());
        // Each expected file is still checked on its own, so one report can name both a wrong
        // listing and the bytes that differ.
        if (!bytes)
            problems.append(u"%1/%2 cannot be read"_s.arg(identifier, it.key()));
        else if (*bytes != it.value())
            problems.append(
                u"%1/%2 holds %3 bytes that differ from the %4 written"_s.arg(identifier, it.key())
                    .arg(bytes->size())
                    .arg(it.value().size()));
    }
    return problems;
}

} // namespace

InvariantReport checkSaveInvariant(const QString &packagePath, const Scenario &scenario)
{
    InvariantReport report;
    // With no package at all, only a first save passes; version then stays None.
    if (!QFileInfo::exists(packagePath)) {
        if (!scenario.createsPackage())
            report.problems.append(u"the package is gone"_s);
        return report;
    }
    const QString filesFolder = packagePath + u"/Files"_s;
    // Taken before readPackage, so that any file the read creates, removes or rewrites shows in
    // the comparison below.
    const QMap<QString, QByteArray> beforeReading = snapshot(packagePath);

    QString error;
    const vellora::FileWrapper::Pointer tree = vellora::package::readPackage(packagePath, &error);
    if (!tree) {
        report.problems.append(u"the package cannot be read: "_s + error);
        return report;
    }
    for (const QString &name : temporaryNamesIn(packagePath)) {
        // A leftover in the package folder must not turn up as a top-level child of the tree read.
        if (tree->child(name))
            report.problems.append(u"the leftover %1 is part of the package read"_s.arg(name));
    }
    if (snapshot(packagePath) != beforeReading)
        report.problems.append(u"reading the package changed it"_s);

    const std::optional<QByteArray> database = fileBytes(packagePath + u"/Vellora.vlrdb"_s);
    // A first save's databaseBefore is empty, so without the createsPackage test an empty database
    // file would count as the before version. A size of -1 in the message means the file was
    // missing, a link or could not be opened.
    if (database && *database == scenario.databaseBefore && !scenario.createsPackage())
        report.version = InvariantReport::Version::Before;
    else if (database && *database == scenario.databaseAfter)
        report.version = InvariantReport::Version::After;
    else
        report.problems.append(u"the database is neither the old nor the new one (%1 bytes)"_s.arg(
            database ? database->size() : -1));

    // At the top only the database and Files may stand under final names; temporary names are
    // allowed there as leftovers.
    QStringList extra = finalNamesIn(packagePath);
    extra.removeAll(u"Vellora.vlrdb"_s);
    extra.removeAll(u"Files"_s);
    if (!extra.isEmpty())
        report.problems.append(u"the package holds unknown entries: "_s + extra.join(u", "_s));

    // Listed records are checked even when their folder is missing, which recordProblems reports;
    // a database that databaseRecords cannot parse lists nothing.
    if (const std::optional<QStringList> listed = database ? databaseRecords(*database) : std::nullopt) {
        for (const QString &record : *listed)
            report.problems += recordProblems(filesFolder, record);
    }
    const QStringList known = scenario.knownRecords();
    // Temporary names are not filtered here: any name in Files that neither version knows is a
    // problem, and a known folder is checked in full, so a half-written folder of either version
    // is reported too.
    for (const QString &name : namesIn(filesFolder)) {
        if (!known.contains(name))
            report.problems.append(u"Files/%1 is no record of either version"_s.arg(name));
        else
            report.problems += recordProblems(filesFolder, name);
    }
    // A record both listed and present in Files is checked twice; this keeps each of its problems
    // once.
    report.problems.removeDuplicates();
    return report;
}

} // namespace storetest
