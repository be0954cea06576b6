// Groups made by hand in the group sheet, edited and deleted.
#include "integrity/auditlog.h"
#include "localize/localizedstring.h"
#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "model/velloracontainer.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "model/vellorapreferences.h"
#include "package/document.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Makes a group that is not yet in the container. It is locked when the preferences lock documents
// automatically, and its parent is the container. appendGroup is what adds it to the list.
std::shared_ptr<VelloraGroup> MainView::createGroup() const
{
    const std::shared_ptr<VelloraGroup> group = VelloraGroup::create();
    if (m_document.preferences()->autoLockDocuments())
        group->setIsLocked(true);
    group->setParent(m_document.container().get());
    return group;
}

// Builds a new group list and sets it, rather than editing the list in place. It then selects the
// group, refreshes the groups list and marks the archive changed.
void MainView::appendGroup(const std::shared_ptr<VelloraGroup> &group)
{
    m_document.container()->setGroups(m_document.container()->groups() << group);
    m_ui.selectGroup(group);
    m_ui.rearrangeGroups();
    m_document.updateChangeCount(Document::ChangeDone);
}

// removeAll drops every entry equal to this shared pointer, so a group listed twice goes entirely.
void MainView::removeGroup(const std::shared_ptr<VelloraGroup> &group)
{
    VelloraGroupList groups = m_document.container()->groups();
    groups.removeAll(group);
    m_document.container()->setGroups(groups);
    m_ui.rearrangeGroups();
    m_document.updateChangeCount(Document::ChangeDone);
}

void MainView::addGroup()
{
    const std::shared_ptr<VelloraGroup> group = createGroup();
    appendGroup(group);
    m_ui.openGroupSheet(group, true);
}

void MainView::closeAddGroupSheet()
{
    m_ui.endSheet(1);
}

void MainView::cancelAddGroupSheet()
{
    // The current group is the one addGroup just appended and selected, so cancelling the sheet
    // takes it back out.
    if (const std::shared_ptr<VelloraGroup> group = currentGroup())
        removeGroup(group);
    m_ui.endSheet(0);
}

void MainView::editGroup()
{
    const std::shared_ptr<VelloraGroup> group = currentGroup();
    if (!group) {
        m_ui.beep();
        return;
    }
    // The archive is marked changed as soon as the sheet opens, whether or not anything is then
    // edited.
    m_document.updateChangeCount(Document::ChangeDone);
    m_ui.openGroupSheet(group, false);
}

void MainView::deleteGroup()
{
    const std::shared_ptr<VelloraGroup> group = currentGroup();
    if (!group) {
        m_ui.beep();
        return;
    }
    const VelloraDocumentList records = group->documents();
    const bool anyLocked =
        std::any_of(records.cbegin(), records.cend(), [](const auto &record) { return record->isLocked(); });
    // Deleting takes every record of the group with it, so the user may still back out.
    if (!confirmDeletion(group->isLocked() || anyLocked, localizationKey(u"DELETE_GROUP_IMPOSSIBLE_ALERT"),
                         localizationKey(u"Delete Group"), localizationKey(u"DELETE_GROUP_ALERT")))
        return;
    // One formatter serves every audit entry of this deletion.
    const DateTextFormatter logDates = Document::shortDateFormatter();
    for (const std::shared_ptr<VelloraDocument> &record : records) {
        // Each record's ID is queued for deletion and gets an audit entry. The records are not
        // removed from the group; they leave the container together with it.
        m_document.deleteIDSArray().append(record->uniqueID());
        createLogObjectForDocument(m_document, *record, AuditLogDeleted, logDates);
    }
    removeGroup(group);
}
