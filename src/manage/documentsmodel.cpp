/*
 * Presents the selected group's records as a flat table of nine columns, each row an object held
 * by the ArrangedObjectsModel base. The constructor takes the main view's sort key and follows its
 * later changes. setGroup swaps the rows for another group's, while rearrange and a new sort key
 * order them again; all three take their list from sortedRecords. data() answers each role column
 * by column, using displayValue for text and sortValue for the sort role, which gives dates and
 * sizes raw numbers. A drag carries rows, identifiers and file paths through documentsDragData,
 * and the list takes no drop.
 */
#include "manage/documentsmodel.h"

#include "localize/localizedstring.h"
#include "manage/colortags.h"
#include "manage/dragpayload.h"
#include "manage/mainview.h"
#include "manage/pasteboardtypes.h"
#include "manage/recordimagecache.h"
#include "manage/tableheadings.h"
#include "manage/tableroles.h"
#include "model/numbertoimagetransformer.h"
#include "model/velloragroup.h"

#include <QLocale>

using namespace Qt::StringLiterals;

// The sort key is copied here so that the first setGroup already sorts by the main view's current
// key; later keys arrive through the connection below.
DocumentsModel::DocumentsModel(MainView &mainView, RecordImageCache *images, QObject *parent)
    : ArrangedObjectsModel(parent)
    , m_sortDescriptor(mainView.sortDescriptor())
    , m_images(images)
    , m_dates(shortDateFormatter())
{
    connect(&mainView, &MainView::sortDescriptorChanged, this, &DocumentsModel::setSortDescriptor);
    // Records joining or leaving the shown group show at once, whether or not the window is
    // asked to rearrange as well.
    connect(&mainView, &MainView::documentCountChanged, this,
            [this](const std::shared_ptr<VelloraGroup> &changed) {
                // Only a change to this very group object counts, since shared pointers are
                // compared; a null pointer or another group's change is ignored.
                if (changed && changed == m_group)
                    rearrange();
            });
}

void DocumentsModel::setGroup(const std::shared_ptr<VelloraGroup> &group)
{
    m_group = group;
    // Unlike rearrange, which calls arrange, this goes through resetTo, because the rows now come
    // from another group.
    resetTo(sortedRecords());
}

void DocumentsModel::rearrange()
{
    arrange(sortedRecords());
}

void DocumentsModel::setSortDescriptor(const SortDescriptor &descriptor)
{
    m_sortDescriptor = descriptor;
    rearrange();
}

QList<DocumentsModel::Object> DocumentsModel::sortedRecords() const
{
    // No group yields an empty list, so setGroup(nullptr) clears the table.
    if (!m_group)
        return {};
    VelloraDocumentList records = m_group->documents();
    // The sort works on the local list, so the group's own order is left as it is.
    sortRecords(records, m_sortDescriptor);
    return records;
}

int DocumentsModel::columnCount(const QModelIndex &parent) const
{
    // Only the root has columns; any valid parent gets 0, so views never look for children.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DocumentsModel::displayValue(const VelloraDocument &record, Column column) const
{
    switch (column) {
    case TitleColumn:
        return record.title();
    case VoucherNumberColumn:
        return record.slipNumber();
    case DocumentDateColumn: {
        const std::optional<Date> date = record.fileDate();
        // A record without a file date shows an empty cell.
        return date ? m_dates.format(*date) : QString();
    }
    case KindColumn:
        return record.fileKind();
    case SizeColumn:
        // The size is formatted for the current locale, e.g. 2048 bytes as "2.00 KiB"; a size that
        // does not convert counts as 0.
        return QLocale().formattedDataSize(record.fileSize().toLongLong());
    case TagsColumn:
        // Tags ["tax", "bank"] show as "tax, bank".
        return record.tags().join(u", "_s);
    case ColorColumn:
    case IconColumn:
    case LockColumn:
    // The picture-only columns have no text; ColumnCount is listed so that the switch names every
    // enumerator.
    case ColumnCount:
        break;
    }
    return {};
}

QVariant DocumentsModel::sortValue(const VelloraDocument &record, Column column) const
{
    switch (column) {
    case ColorColumn:
        return record.fieldValue(VelloraDocument::DocumentColorTag);
    case DocumentDateColumn: {
        const std::optional<Date> date = record.fileDate();
        // Dates sort by their seconds, so the order is by time whatever the shown format; no date
        // gives an empty QVariant.
        return date ? QVariant(date->secondsSinceReferenceDate()) : QVariant();
    }
    case SizeColumn:
        // Sorting by the raw size puts 900 bytes before 2048, where the shown texts "900 bytes"
        // and "2.00 KiB" would sort the other way.
        return record.fileSize();
    case LockColumn:
        return record.isFileLocked();
    case IconColumn:
        // The icon column sorts by extension, which keeps files of one kind together.
        return record.extension();
    case TitleColumn:
    case VoucherNumberColumn:
    case KindColumn:
    case TagsColumn:
        // Text columns sort by what they show.
        return displayValue(record, column);
    case ColumnCount:
        break;
    }
    return {};
}

QVariant DocumentsModel::data(const QModelIndex &index, int role) const
{
    const Object record = objectAt(index.row());
    // No object for the row, or an index below a row, answers nothing.
    if (!record || index.parent().isValid())
        return {};
    // The colour tag is read once because several roles need it.
    const QVariant colorTag = record->fieldValue(VelloraDocument::DocumentColorTag);
    const Column column = Column(index.column());
    switch (role) {
    case ColorTagRole:
        return colorTag;
    case ColorDotImageRole:
        return NumberToImageTransformer::transformedValue(colorTag);
    case LockedRole:
        return record->isFileLocked();
    case IdentifierRole:
        // The identifier lets the window find a record whatever row it now has.
        return record->uniqueID();
    case SortRole:
        return sortValue(*record, column);
    case Qt::DisplayRole:
        return displayValue(*record, column);
    case Qt::DecorationRole:
        if (column == ColorColumn)
            return colorTagDecoration(colorTag);
        // Without an image cache the icon column stays empty.
        if (column == IconColumn && m_images)
            return m_images->image(*record);
        return {};
    case Qt::AccessibleTextRole:
        // The picture-only columns get spoken names here; every other column reads out its shown
        // text.
        if (column == ColorColumn)
            return colorTagName(colorTag);
        if (column == IconColumn)
            return record->fileKind();
        if (column == LockColumn)
            return localizedString(record->isFileLocked() ? u"Locked"_s : u"Not locked"_s);
        return displayValue(*record, column);
    case Qt::ToolTipRole:
        if (column == ColorColumn)
            return colorTagName(colorTag);
        if (column == LockColumn)
            return localizedString(record->isFileLocked() ? u"Locked"_s : u"Not locked"_s);
        return {};
    case Qt::TextAlignmentRole:
        // Sizes are right-aligned so that their digits line up.
        if (column == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant DocumentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers answer nothing.
    if (orientation != Qt::Horizontal)
        return {};
    // The colour, picture and lock columns show no heading; their names still tell what they hold.
    switch (Column(section)) {
    case ColorColumn:
        return headingData(localizationKey(u"Colour"), false, role);
    case IconColumn:
        return headingData(localizationKey(u"Icon"), false, role);
    case TitleColumn:
        return headingData(localizationKey(u"Title"), true, role);
    case VoucherNumberColumn:
        return headingData(localizationKey(u"Voucher number"), true, role);
    case DocumentDateColumn:
        return headingData(localizationKey(u"Document date"), true, role);
    case KindColumn:
        return headingData(localizationKey(u"Kind"), true, role);
    case SizeColumn:
        return headingData(localizationKey(u"File size"), true, role);
    case TagsColumn:
        return headingData(localizationKey(u"Tags"), true, role);
    case LockColumn:
        return headingData(localizationKey(u"Lock"), false, role);
    case ColumnCount:
        break;
    }
    return {};
}

Qt::ItemFlags DocumentsModel::flags(const QModelIndex &index) const
{
    // Records are dragged to groups and out to the file manager; the list's order is its sort,
    // so nothing is dropped into it.
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // An invalid index, such as empty space in the view, gets only the base flags, so no drag
    // starts from it.
    return index.isValid() ? flags | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren : flags;
}

QStringList DocumentsModel::mimeTypes() const
{
    return {pasteboard::movedRowsTypeItems, pasteboard::copiedRowsTypeItems, u"text/uri-list"_s};
}

QMimeData *DocumentsModel::mimeData(const QModelIndexList &indexes) const
{
    const QList<qsizetype> rows = rowsOf(indexes);
    QStringList identifiers;
    QStringList filePaths;
    for (const qsizetype row : rows) {
        const Object record = objectAt(int(row));
        identifiers.append(record->uniqueID());
        // The file manager gets a copy of the archived file.
        filePaths.append(record->fileRepresentationPath());
    }
    // release() hands ownership of the QMimeData to the caller, as Qt's drag handling expects.
    return documentsDragData(rows, identifiers, filePaths).release();
}

Qt::DropActions DocumentsModel::supportedDragActions() const
{
    // The file manager may take the files as a copy, a move or a link.
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions DocumentsModel::supportedDropActions() const
{
    // No drop action is offered, so the view accepts no drop onto this list.
    return Qt::IgnoreAction;
}
