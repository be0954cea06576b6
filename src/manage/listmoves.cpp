// What the drags between the groups and documents lists do to the archive: groups reordered,
// a record moved to another group.
#include "manage/listmoves.h"

#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"

QList<qsizetype> MainView::moveGroupsFromIndexes(const QList<qsizetype> &indexes, qsizetype toIndex)
{
    VelloraGroupList groups = m_document.container()->groups();
    const QList<qsizetype> moved = moveObjectsInArrangedObjectsFromIndexes(groups, indexes, toIndex);
    if (moved.isEmpty())
        return moved;
    // The groups list has no sort of its own: it shows the container's order, which is saved.
    m_document.container()->setGroups(groups);
    m_ui.selectGroup(groups.at(moved.constFirst()));
    m_document.updateChangeCount(Document::ChangeDone);
    return moved;
}

bool MainView::moveDocumentToGroup(const std::shared_ptr<VelloraDocument> &record,
                                   const std::shared_ptr<VelloraGroup> &group)
{
    if (!record || !group)
        return false;
    const VelloraDocumentList targetRecords = group->documents();
    if (std::any_of(targetRecords.cbegin(), targetRecords.cend(),
                    [&](const auto &held) { return held->uniqueID() == record->uniqueID(); }))
        return false;
    const std::shared_ptr<VelloraGroup> source = groupHolding(record);
    if (!source)
        return false;

    // Moving is no deletion: no audit entry is written, and locks do not hold a record back.
    record->setParent(group.get());
    VelloraDocumentList sourceRecords = source->documents();
    sourceRecords.removeAll(record);
    source->setDocuments(sourceRecords);
    group->setDocuments(targetRecords + VelloraDocumentList{record});
    m_ui.selectGroup(group);
    m_ui.rearrangeGroups();
    m_ui.selectDocument(record);
    updateDocumentsCount();
    // A move changes what is saved, so that the next save and the quit keep it.
    m_document.updateChangeCount(Document::ChangeDone);
    return true;
}

std::shared_ptr<VelloraGroup> MainView::groupHolding(const std::shared_ptr<VelloraDocument> &record) const
{
    // Searched among the live groups: a record may outlive a group it once named as its parent.
    for (const std::shared_ptr<VelloraGroup> &group : m_document.container()->groups()) {
        if (group->documents().contains(record))
            return group;
    }
    return nullptr;
}

void MainView::updateDocumentsCount()
{
    for (const std::shared_ptr<VelloraGroup> &group : m_document.allGroups())
        Q_EMIT documentCountChanged(group);
}
