/*
 * Pure functions that turn what the window knows of a drag (its source, the copy key, its formats
 * and the proposed row) into an action, a placement or an effect. They also check paths so that
 * the archive's own files are kept out of drops. None of them touches a model.
 */
#include "manage/dragdecisions.h"

#include "manage/pasteboardtypes.h"

#include <QDir>
#include <QFileInfo>

Qt::DropAction dropAreaAction(DragSource source, bool carriesFiles, Qt::DropActions offered)
{
    if (source != DragSource::Elsewhere || !carriesFiles)
        return Qt::IgnoreAction;
    // A link wins over a copy: a source offering Copy|Link gets LinkAction.
    if (offered.testFlag(Qt::LinkAction))
        return Qt::LinkAction;
    if (offered.testFlag(Qt::CopyAction))
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

DropValidation validateGroupsDrop(DragSource source, bool copyModifier, qsizetype proposedRow)
{
    switch (source) {
    case DragSource::GroupsList:
        return {copyModifier ? Qt::CopyAction : Qt::MoveAction, DropPlacement::Above, proposedRow};
    case DragSource::DocumentsList:
        return {Qt::CopyAction, DropPlacement::On, proposedRow};
    case DragSource::Elsewhere:
        break;
    }
    // A drag from elsewhere falls through to a copy above the row.
    return {Qt::CopyAction, DropPlacement::Above, proposedRow};
}

DropValidation validateDocumentsDrop(DragSource source, bool copyModifier, qsizetype proposedRow)
{
    // With the copy key, even the list's own drag gets IgnoreAction.
    const bool moves = source == DragSource::DocumentsList && !copyModifier;
    return {moves ? Qt::MoveAction : Qt::IgnoreAction, DropPlacement::Above, proposedRow};
}

bool mayStartDocumentsDrag(qsizetype draggedRow, qsizetype selectedRow)
{
    // Dragged 3 with selected 3 gives true; with selected -1 no row matches, because a dragged -1
    // is refused first.
    return draggedRow >= 0 && draggedRow == selectedRow;
}

GroupsDropEffect groupsDropEffect(const QStringList &formats, bool copyModifier)
{
    // A documents drag also carries text/uri-list, so its own format is tested first, or a record
    // drag would become a folder group.
    if (formats.contains(pasteboard::copiedRowsTypeItems))
        return GroupsDropEffect::MoveRecord;
    // A groups drag carries both of its formats, so the moved one must be tested before the copied
    // one.
    if (formats.contains(pasteboard::movedRowsType))
        // A copy of groups is declared but never filled: the copy drag does nothing.
        return copyModifier ? GroupsDropEffect::Refuse : GroupsDropEffect::MoveGroups;
    if (formats.contains(pasteboard::copiedRowsType))
        return GroupsDropEffect::Refuse;
    if (formats.contains(QLatin1StringView("text/uri-list")))
        return GroupsDropEffect::FolderGroup;
    return GroupsDropEffect::Refuse;
}

bool isInsideArchive(const QString &path, const QString &packagePath)
{
    // An empty path on either side is never inside.
    if (path.isEmpty() || packagePath.isEmpty())
        return false;
    // Compared as the file system resolves them, so that a link or "../" does not slip through.
    const QFileInfo file(path);
    const QString resolved =
        file.exists() ? file.canonicalFilePath() : QDir::cleanPath(file.absoluteFilePath());
    const QFileInfo package(packagePath);
    const QString packageResolved =
        package.exists() ? package.canonicalFilePath() : QDir::cleanPath(package.absoluteFilePath());
    // The '/' keeps "/a/Archive2/x" from counting as inside "/a/Archive".
    return resolved == packageResolved || resolved.startsWith(packageResolved + u'/');
}

QStringList pathsOutsideArchive(const QStringList &paths, const QString &packagePath)
{
    QStringList outside;
    for (const QString &path : paths) {
        // Paths stay in their dropped order.
        if (!isInsideArchive(path, packagePath))
            outside.append(path);
    }
    return outside;
}
