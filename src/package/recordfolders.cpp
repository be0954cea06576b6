/*
 * Works out which folders under "Files" the records need, and which of the given or on-disk folder
 * names none of them needs. The needed names are gathered into a set once, so checking each
 * candidate folder takes a single lookup.
 */
#include "package/recordfolders.h"

#include "model/velloradocument.h"
#include "package/packageformat.h"

#include <QDir>

namespace {

// The folder below "Files" that a record's path names, or an empty text.
QString folderOfPath(const QString &path)
{
    const QStringList parts = path.split(u'/');
    // "Files/abc/scan.pdf" gives "abc"; "Other/abc/x" and "abc" give an empty text.
    return parts.size() >= 2 && parts.first() == packageformat::filesFolderName ? parts.at(1) : QString();
}

} // namespace

QSet<QString> recordFolderNames(const VelloraDocumentList &records)
{
    QSet<QString> names;
    names.reserve(records.size());
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        names.insert(record->uniqueID());
        // A path outside "Files" adds an empty text to the set, which only matches a candidate
        // whose name is empty.
        names.insert(folderOfPath(record->path()));
        names.insert(folderOfPath(record->iconPath()));
    }
    return names;
}

QStringList unreferencedFolders(const QStringList &folderNames, const VelloraDocumentList &records)
{
    const QSet<QString> needed = recordFolderNames(records);
    QStringList unreferenced;
    for (const QString &name : folderNames) {
        if (!needed.contains(name))
            unreferenced.append(name);
    }
    return unreferenced;
}

QStringList unreferencedFoldersOnDisk(const QString &packagePath, const VelloraDocumentList &records)
{
    // When "Files" cannot be listed, entryList gives an empty list, so nothing is reported as
    // unreferenced.
    const QDir files(packagePath + u'/' + packageformat::filesFolderName);
    return unreferencedFolders(
        files.entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name),
        records);
}
