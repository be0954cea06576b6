#pragma once

#include "manage/dragdecisions.h"

#include <QMimeData>

#include <memory>

// What drags between the lists of one window carry, under the pasteboard type names. Inside one
// process the rows and the records' identifiers suffice; the file manager gets file locations.

// From the groups list: the dragged rows under "MOVED_ROWS_TYPE"; "COPIED_ROWS_TYPE" is declared
// but stays empty.
std::unique_ptr<QMimeData> groupsDragData(const QList<qsizetype> &rows);
// From the documents list: the dragged rows under "MOVED_ROWS_TYPE_ITEMS", the records'
// identifiers under "COPIED_ROWS_TYPE_ITEMS", and the plain copies' locations for the file manager.
std::unique_ptr<QMimeData> documentsDragData(const QList<qsizetype> &rows, const QStringList &identifiers,
                                             const QStringList &filePaths);

// A drop on the groups list as the main view takes it.
struct GroupsDrop
{
    GroupsDropEffect effect = GroupsDropEffect::Refuse;
    // The row remembered when the drop was validated.
    qsizetype row = -1;
    QList<qsizetype> movedRows;
    QString recordIdentifier;
    QStringList localPaths;
};
GroupsDrop groupsDrop(const QMimeData &data, bool copyModifier, qsizetype dropRow);
