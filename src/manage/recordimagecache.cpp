/*
 * Serves record pictures from a QCache that is limited by decoded bytes and keyed by record
 * identifier, and calls load() whenever a picture is missing or was evicted. load() decodes the
 * stored preview, fitted to the pixel size, and falls back on typeIcon() when there is no preview
 * or it does not decode. Type icons live in a separate hash with no limit.
 */
#include "manage/recordimagecache.h"

#include "model/velloradocument.h"
#include "platform/preview/applicationimages.h"
#include "platform/preview/fittedread.h"
#include "platform/preview/mimeicon.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

RecordImageCache::RecordImageCache(int pixelSize, qsizetype maxBytes)
    : m_pixelSize(pixelSize), m_images(maxBytes)
{}

QImage RecordImageCache::image(const VelloraDocument &record)
{
    const QString key = record.uniqueID();
    if (const QImage *cached = m_images.object(key))
        return *cached;
    const QImage loaded = load(record);
    // A picture larger than the whole budget is shown but not kept.
    m_images.insert(key, new QImage(loaded), qMax<qsizetype>(1, loaded.sizeInBytes()));
    return loaded;
}

void RecordImageCache::forget(const QString &uniqueID)
{
    m_images.remove(uniqueID);
}

void RecordImageCache::clear()
{
    m_images.clear();
}

QImage RecordImageCache::load(const VelloraDocument &record)
{
    if (const std::optional<QByteArray> preview = record.storedPreview()) {
        // The buffer serves the preview bytes to the reader as a QIODevice. A preview that fails
        // to decode falls through to the type icon rather than leaving the row blank.
        QBuffer buffer;
        buffer.setData(*preview);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QImage image = vellora::preview::readFitted(reader, m_pixelSize, vellora::preview::Enlarge::No);
        if (!image.isNull())
            return image;
    }
    return typeIcon(record.extension());
}

QImage RecordImageCache::typeIcon(const QString &extension)
{
    if (const auto known = m_typeIcons.constFind(extension); known != m_typeIcons.cend())
        return *known;
    // The type is told by the extension alone: the stored file is not looked at.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(u"file."_s + extension, QMimeDatabase::MatchExtension);
    QImage icon = QImage::fromData(vellora::preview::mimeIconPng(type, m_pixelSize));
    // When the PNG bytes do not decode, the default file icon stands in. The result is cached per
    // extension either way, so a failed lookup is not repeated for every row.
    if (icon.isNull())
        icon = vellora::preview::applicationImage(u"defaultFileIcon", m_pixelSize);
    m_typeIcons.insert(extension, icon);
    return icon;
}
