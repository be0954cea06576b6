#pragma once

#include <QList>
#include <QStringList>
#include <Qt>

// What the groups list, the documents list and the documents side's drop area make of a drag:
// which operation they offer, where a drop lands, and what a drop does. Pure decisions; the
// window reads the drag (source, keys, formats) and carries them out through MainView.
//
// The copy modifier is the key that asks for a copy while dragging: Ctrl on Linux desktops.

// Where a drag comes from, as the receiving list tells it apart.
enum class DragSource { GroupsList, DocumentsList, Elsewhere };

enum class DropPlacement { On, Above };

struct DropValidation
{
    Qt::DropAction action = Qt::IgnoreAction;
    DropPlacement placement = DropPlacement::Above;
    // The row the drop lands on or above; the lists remember it for the drop.
    qsizetype row = -1;

    friend bool operator==(const DropValidation &, const DropValidation &) = default;
};

// The documents side's drop area: drags from the window's own lists are refused; files are taken
// as a link when the source allows it, else as a copy, else refused.
Qt::DropAction dropAreaAction(DragSource source, bool carriesFiles, Qt::DropActions offered);

// The groups list: its own drag copies with the copy modifier and moves without; a record from
// the documents list lands on the row (a copy, which the drop turns into a move to that group);
// anything else lands above the row as a copy.
DropValidation validateGroupsDrop(DragSource source, bool copyModifier, qsizetype proposedRow);

// The documents list: its own drag moves, or nothing with the copy modifier; anything else gets
// nothing. The drop would land above the row, but the list takes no drop: its order is always
// that of its sort. Files go to the drop area instead.
DropValidation validateDocumentsDrop(DragSource source, bool copyModifier, qsizetype proposedRow);

// The documents list starts a drag only from the selected row (-1: none selected). The groups
// list may always start one.
bool mayStartDocumentsDrag(qsizetype draggedRow, qsizetype selectedRow);

// What a drop on the groups list does, by the formats the drag carries.
enum class GroupsDropEffect {
    // A record from the documents list goes to the group at the drop row.
    MoveRecord,
    // The groups list's own rows move as one block to the drop row.
    MoveGroups,
    // A folder from the file manager becomes a new group.
    FolderGroup,
    Refuse,
};
GroupsDropEffect groupsDropEffect(const QStringList &formats, bool copyModifier);

// Whether `path` is the archive package at `packagePath` or lies inside it: the archive's own
// files are never dropped into it, neither as files nor as a folder group.
bool isInsideArchive(const QString &path, const QString &packagePath);
// The dropped paths without those inside the archive.
QStringList pathsOutsideArchive(const QStringList &paths, const QString &packagePath);
