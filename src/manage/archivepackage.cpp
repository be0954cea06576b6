/*
 * Tests whether a path is an archive package: anything that is not a folder is rejected first,
 * then the suffix is compared ignoring case, and only if that fails is the database file looked
 * for inside.
 */
#include "manage/archivepackage.h"

#include "package/packageformat.h"
#include "platform/system/localpath.h"

#include <QDir>
#include <QFileInfo>

bool isArchivePackage(const QString &path)
{
    if (!localPathState(path).isDirectory)
        return false;
    return QFileInfo(path).suffix().compare(packageformat::extension, Qt::CaseInsensitive) == 0 ||
           localPathState(QDir(path).filePath(packageformat::databaseFileName)).exists;
}
