#pragma once

#include "manage/arrangedobjectsmodel.h"
#include "manage/sortdescriptor.h"
#include "model/velloradocument.h"
#include "values/dateformatters.h"

class MainView;
class RecordImageCache;
class VelloraGroup;

// The documents list: the records of the selected group in the archive's single sort key, with
// colour dot, picture, title, voucher number, document date, kind, size, tags and lock. The window
// sets the group when the groups selection changes and calls rearrange() whenever the main view
// asks it to rearrange the documents; a new sort key (MainView::sortDescriptorChanged) and a
// change of the shown group's records (MainView::documentCountChanged) rearrange by themselves.
class DocumentsModel final : public ArrangedObjectsModel<VelloraDocument>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentsModel)

public:
    enum Column {
        ColorColumn,
        IconColumn,
        TitleColumn,
        VoucherNumberColumn,
        DocumentDateColumn,
        KindColumn,
        SizeColumn,
        TagsColumn,
        LockColumn,
        ColumnCount
    };

    // The pictures come from `images` (none: the icon column stays empty); it must outlive the
    // model.
    explicit DocumentsModel(MainView &mainView, RecordImageCache *images = nullptr,
                            QObject *parent = nullptr);

    std::shared_ptr<VelloraGroup> group() const { return m_group; }
    // Shows the group's records (none for no group) afresh.
    void setGroup(const std::shared_ptr<VelloraGroup> &group);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Drags carry the pasteboard types of the list (see dragpayload.h).
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

public Q_SLOTS:
    // Shows the group's records afresh, sorted.
    void rearrange();

private:
    void setSortDescriptor(const SortDescriptor &descriptor);
    QList<Object> sortedRecords() const;
    QVariant displayValue(const VelloraDocument &record, Column column) const;
    QVariant sortValue(const VelloraDocument &record, Column column) const;

    std::shared_ptr<VelloraGroup> m_group;
    SortDescriptor m_sortDescriptor;
    RecordImageCache *m_images;
    DateTextFormatter m_dates;
};
