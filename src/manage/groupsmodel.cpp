/*
 * Serves the groups list as a table model: each row is a group of the container, reached through
 * ArrangedObjectsModel's objectAt, resetTo and arrange. data first answers the custom roles, which
 * are the same for every column, and then the display, tooltip, accessibility, alignment and sort
 * roles of each column. SortRole gives raw values, such as the count as a number. Counts refresh
 * one group at a time when MainView emits documentCountChanged, touching only the count column.
 * Drags are declared here, and their payload comes from groupsDragData.
 */
#include "manage/groupsmodel.h"

#include "localize/localizedstring.h"
#include "manage/colortags.h"
#include "manage/dragpayload.h"
#include "manage/mainview.h"
#include "manage/pasteboardtypes.h"
#include "manage/tableheadings.h"
#include "manage/tableroles.h"
#include "model/numbertoimagetransformer.h"
#include "model/velloracontainer.h"
#include "package/document.h"

using namespace Qt::StringLiterals;

GroupsModel::GroupsModel(Document &document, MainView &mainView, QObject *parent)
    : ArrangedObjectsModel(parent), m_document(document)
{
    // Without a container the model starts empty; rearrange does the same.
    resetTo(m_document.container() ? m_document.container()->groups() : VelloraGroupList());
    connect(&mainView, &MainView::documentCountChanged, this, &GroupsModel::documentCountChanged);
}

int GroupsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GroupsModel::data(const QModelIndex &index, int role) const
{
    const Object group = objectAt(index.row());
    // No group at the row, or a child index, gives an empty QVariant for every role.
    if (!group || index.parent().isValid())
        return {};
    const QVariant colorTag = group->fieldValue(VelloraGroup::GroupColorTag);
    // These roles answer alike on any cell of a row, so delegates can read them off whichever
    // column they draw.
    switch (role) {
    case ColorTagRole:
        return colorTag;
    case ColorDotImageRole:
        return NumberToImageTransformer::transformedValue(colorTag);
    case LockedRole:
        return group->isLocked();
    case IdentifierRole:
        return group->databaseObjectUniqueID();
    default:
        break;
    }
    switch (Column(index.column())) {
    case ColorColumn:
        if (role == Qt::DecorationRole)
            return colorTagDecoration(colorTag);
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return colorTagName(colorTag);
        if (role == SortRole)
            return colorTag;
        break;
    case TitleColumn:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == SortRole)
            return group->groupTitle();
        if (role == Qt::ToolTipRole)
            return group->groupDescription();
        break;
    case CountColumn:
        // The text form is for display; SortRole returns the number, so a count of 10 sorts after
        // 9 instead of before it.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QString::number(group->documentCount());
        if (role == SortRole)
            return group->documentCount();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case LockColumn:
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return localizedString(group->isLocked() ? u"Locked"_s : u"Not locked"_s);
        if (role == SortRole)
            return group->isLocked();
        break;
    // ColumnCount is no real column; it is listed so the switch names every enumerator.
    case ColumnCount:
        break;
    }
    return {};
}

QVariant GroupsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers have no data.
    if (orientation != Qt::Horizontal)
        return {};
    // An empty heading over the dots and the lock; their names still tell what the columns hold.
    switch (Column(section)) {
    case ColorColumn:
        return headingData(localizationKey(u"Colour"), false, role);
    case TitleColumn:
        return headingData(localizationKey(u"Title"), true, role);
    case CountColumn:
        return headingData(localizationKey(u"Documents"), true, role);
    case LockColumn:
        return headingData(localizationKey(u"Lock"), false, role);
    case ColumnCount:
        break;
    }
    return {};
}

Qt::ItemFlags GroupsModel::flags(const QModelIndex &index) const
{
    // Groups are reordered by dragging, and records and folders are dropped on them.
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    // Only real rows can be dragged. The invalid index stands for the space outside the rows,
    // which still accepts drops.
    return index.isValid() ? flags | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren : flags;
}

void GroupsModel::rearrange()
{
    arrange(m_document.container() ? m_document.container()->groups() : VelloraGroupList());
}

void GroupsModel::documentCountChanged(const std::shared_ptr<VelloraGroup> &group)
{
    // Only the count cell of that group's row is signalled as changed.
    objectChanged(group, CountColumn, CountColumn);
}

QStringList GroupsModel::mimeTypes() const
{
    return {pasteboard::movedRowsType, pasteboard::copiedRowsType, u"text/uri-list"_s};
}

QMimeData *GroupsModel::mimeData(const QModelIndexList &indexes) const
{
    // rowsOf reduces the chosen cells to rows; the released mime data passes to the view that
    // asked for it.
    return groupsDragData(rowsOf(indexes)).release();
}

Qt::DropActions GroupsModel::supportedDragActions() const
{
    // Link for other applications; copy or move inside the window.
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions GroupsModel::supportedDropActions() const
{
    // Drops offer copy and move only, so a drop that asks for a link alone is not accepted.
    return Qt::CopyAction | Qt::MoveAction;
}
