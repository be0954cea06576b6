#include "platform/preview/filekind.h"

#include <QMimeDatabase>

namespace vellora::preview {

QString fileKindForFile(const QString &path)
{
    return QMimeDatabase().mimeTypeForFile(path).comment();
}

} // namespace vellora::preview
