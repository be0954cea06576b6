#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QString>

class VelloraDocument;

// Pictures of records for painting lists, cheap enough to ask for on every repaint: the preview
// PNG stored beside each package entry, else the icon of the record's file type, else the
// default file icon. The package entry itself is never opened, read or hashed here, so a picture
// says nothing about whether the stored file is intact. Pictures are kept by record identifier
// up to a budget of decoded bytes.
class RecordImageCache final
{
    Q_DISABLE_COPY_MOVE(RecordImageCache)

public:
    // Pictures fit a square of `pixelSize` pixels (never enlarged).
    explicit RecordImageCache(int pixelSize, qsizetype maxBytes = 32 * 1024 * 1024);

    QImage image(const VelloraDocument &record);
    // After the record's preview changed, or the archive was saved under another name.
    void forget(const QString &uniqueID);
    void clear();

private:
    QImage load(const VelloraDocument &record);
    // The icon of a file type, made once per extension: drawing one is far dearer than painting
    // a row, and a list shows many records of few types.
    QImage typeIcon(const QString &extension);

    int m_pixelSize;
    QCache<QString, QImage> m_images;
    QHash<QString, QImage> m_typeIcons;
};
