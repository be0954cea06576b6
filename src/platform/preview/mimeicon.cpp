#include "platform/preview/mimeicon.h"

#include "platform/preview/applicationimages.h"
#include "platform/preview/iconimage.h"
#include "platform/preview/icontheme.h"
#include "platform/preview/imageencoding.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace vellora::preview {

namespace {

// An import of many files of one kind asks for the same icon again and again; decoding and
// encoding it once per icon file and size keeps that cheap. The cache holds at most one entry
// per installed icon and size asked for.
struct IconCache
{
    QMutex mutex;
    QHash<QString, QByteArray> pngs;
};

IconCache &iconCache()
{
    static IconCache cache;
    return cache;
}

QByteArray encodedIcon(const QString &file, int pixelSize)
{
    const QString key = QString::number(pixelSize) + u' ' + file;
    IconCache &cache = iconCache();
    {
        const QMutexLocker locker(&cache.mutex);
        const auto found = cache.pngs.constFind(key);
        if (found != cache.pngs.cend())
            return *found;
    }
    const QByteArray png = pngBytes(readIconImage(file, pixelSize));
    if (!png.isEmpty()) {
        const QMutexLocker locker(&cache.mutex);
        cache.pngs.insert(key, png);
    }
    return png;
}

} // namespace

QByteArray mimeIconPng(const QMimeType &type, int pixelSize)
{
    const QString themed = findThemeIcon({type.iconName(), type.genericIconName()}, pixelSize);
    if (!themed.isEmpty()) {
        const QByteArray png = encodedIcon(themed, pixelSize);
        if (!png.isEmpty())
            return png;
    }
    return pngBytes(applicationImage(u"defaultFileIcon", pixelSize));
}

} // namespace vellora::preview
