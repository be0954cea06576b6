// What the drags between the groups and documents lists do to the archive, and their keyboard
// routes: groups reordered, a record moved to another group, a folder dropped as a new group.
#include "manage/listmoves.h"

#include "manage/dragpayload.h"
#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"

#include <QFileInfo>

QList<qsizetype> MainView::moveGroupsFromIndexes(const QList<qsizetype> &indexes, qsizetype toIndex)
{
    VelloraGroupList groups = m_document.container()->groups();
    const QList<qsizetype> moved = moveObjectsInArrangedObjectsFromIndexes(groups, indexes, toIndex);
    if (moved.isEmpty())
        return moved;
    // The groups list has no sort of its own: it shows the container's order, which is saved.
    m_document.container()->setGroups(groups);
    m_ui.rearrangeGroups();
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

void MainView::moveSelectedDocumentToGroup(qsizetype groupIndex)
{
    const VelloraGroupList groups = m_document.container()->groups();
    const std::shared_ptr<VelloraDocument> record = m_ui.selectedDocument();
    if (!record || groupIndex < 0 || groupIndex >= groups.size() ||
        !moveDocumentToGroup(record, groups.at(groupIndex)))
        m_ui.beep();
}

void MainView::moveSelectedGroupUp()
{
    const qsizetype row = m_document.container()->groups().indexOf(currentGroup());
    if (row <= 0) {
        m_ui.beep();
        return;
    }
    moveGroupsFromIndexes({row}, row - 1);
}

void MainView::moveSelectedGroupDown()
{
    const qsizetype row = m_document.container()->groups().indexOf(currentGroup());
    if (row < 0 || row + 1 >= m_document.container()->groups().size()) {
        m_ui.beep();
        return;
    }
    // The drop row lies below the next group, as when the row is dragged there.
    moveGroupsFromIndexes({row}, row + 2);
}

bool MainView::acceptGroupsDrop(const GroupsDrop &drop)
{
    switch (drop.effect) {
    case GroupsDropEffect::MoveRecord:
        return moveDocumentToGroup(m_document.itemForID(drop.recordIdentifier),
                                   m_document.container()->groups().value(drop.row));
    case GroupsDropEffect::MoveGroups:
        return !moveGroupsFromIndexes(drop.movedRows, drop.row).isEmpty();
    case GroupsDropEffect::FolderGroup: {
        const QString path = drop.localPaths.value(0);
        if (!QFileInfo(path).isDir() || isInsideArchive(path, m_document.packagePath()))
            return false;
        createFolderGroupFromFolderPath(path);
        return true;
    }
    case GroupsDropEffect::Refuse:
        break;
    }
    return false;
}
