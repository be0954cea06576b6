#pragma once

#include "manage/arrangedobjectsmodel.h"
#include "model/velloragroup.h"

class Document;
class MainView;

// The groups list: the container's groups in the container's order (the list has no sort of its
// own), with colour dot, title, record count and lock. The window calls rearrange() whenever the
// main view asks it to rearrange the groups; counts follow MainView::documentCountChanged.
class GroupsModel final : public ArrangedObjectsModel<VelloraGroup>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupsModel)

public:
    enum Column { ColorColumn, TitleColumn, CountColumn, LockColumn, ColumnCount };

    GroupsModel(Document &document, MainView &mainView, QObject *parent = nullptr);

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
    // Shows the container's groups afresh.
    void rearrange();

private:
    void documentCountChanged(const std::shared_ptr<VelloraGroup> &group);

    Document &m_document;
};
