/*
 * Looks up a file's MIME type in the shared database and returns that type's localised
 * description.
 */
#include "platform/preview/filekind.h"

#include <QMimeDatabase>

namespace vellora::preview {

QMimeType mimeTypeForFile(const QString &path)
{
    // The default match mode considers both the file name and its content.
    return QMimeDatabase().mimeTypeForFile(path);
}

QString fileKindForFile(const QString &path)
{
    return fileKindForType(mimeTypeForFile(path));
}

QString fileKindForType(const QMimeType &type)
{
    return type.comment();
}

} // namespace vellora::preview
