/*
 * Helpers for comparing a folder before and after an operation: a recursive listing that maps each
 * relative path to its contents or kind, and an inode lookup done with lstat.
 */
#include "disksnapshot.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace storetest {

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Strips the folder and its separator; for example, folder /tmp/p and path /tmp/p/Files/a
        // give Files/a.
        const QString relative = path.mid(folder.size() + 1);
        // Links are tested first, so a link to a folder or file is recorded as a link and never
        // read or descended into.
        if (info.isSymLink()) {
            found.insert(relative, "<link to " + info.symLinkTarget().toUtf8() + '>');
        } else if (info.isDir()) {
            found.insert(relative, "<folder>");
        } else if (info.isFile()) {
            QFile file(path);
            found.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
        } else {
            found.insert(relative, "<other>");
        }
    }
    return found;
}

quint64 inodeOf(const QString &path)
{
    struct stat status
    {
    };
    // lstat reports the link's own inode rather than its target's. Any failure, such as a missing
    // path, gives 0.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace storetest
