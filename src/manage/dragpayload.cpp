/*
 * Builds the QMimeData for drags from the two lists and reads a drop on the groups list back into
 * a GroupsDrop. Rows travel as a QDataStream of qint64, identifiers as newline-separated UTF-8 and
 * files as URLs. groupsDrop decodes every part it finds and lets groupsDropEffect choose which one
 * counts.
 */
#include "manage/dragpayload.h"

#include "manage/pasteboardtypes.h"

#include <QDataStream>
#include <QIODevice>
#include <QUrl>

namespace {

QByteArray encodedRows(const QList<qsizetype> &rows)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // qint64 gives the rows one fixed width on both ends of the stream.
    out << QList<qint64>(rows.cbegin(), rows.cend());
    return bytes;
}

QList<qsizetype> decodedRows(const QByteArray &bytes)
{
    QDataStream in(bytes);
    QList<qint64> rows;
    in >> rows;
    // Missing or truncated bytes give no rows; a documents drag has no groups rows, so its empty
    // data fails to read and yields an empty list.
    if (in.status() != QDataStream::Ok)
        return {};
    return QList<qsizetype>(rows.cbegin(), rows.cend());
}

} // namespace

std::unique_ptr<QMimeData> groupsDragData(const QList<qsizetype> &rows)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(pasteboard::movedRowsType, encodedRows(rows));
    // Even empty, the format is present in formats(), which groupsDropEffect tests.
    data->setData(pasteboard::copiedRowsType, {});
    return data;
}

std::unique_ptr<QMimeData> documentsDragData(const QList<qsizetype> &rows, const QStringList &identifiers,
                                             const QStringList &filePaths)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(pasteboard::movedRowsTypeItems, encodedRows(rows));
    data->setData(pasteboard::copiedRowsTypeItems, identifiers.join(u'\n').toUtf8());
    QList<QUrl> urls;
    for (const QString &path : filePaths) {
        // Records without a file location add no URL.
        if (!path.isEmpty())
            urls.append(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

GroupsDrop groupsDrop(const QMimeData &data, bool copyModifier, qsizetype dropRow)
{
    GroupsDrop drop;
    drop.effect = groupsDropEffect(data.formats(), copyModifier);
    drop.row = dropRow;
    drop.movedRows = decodedRows(data.data(pasteboard::movedRowsType));
    // The first dragged record; the list drags one at a time.
    drop.recordIdentifier =
        QString::fromUtf8(data.data(pasteboard::copiedRowsTypeItems)).section(u'\n', 0, 0);
    for (const QUrl &url : data.urls()) {
        // Only local files are kept; other URLs are dropped.
        if (url.isLocalFile())
            drop.localPaths.append(url.toLocalFile());
    }
    return drop;
}
