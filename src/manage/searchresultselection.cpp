#include "manage/searchresultselection.h"

#include "manage/searchselectionui.h"
#include "model/velloradocument.h"
#include "model/velloragroup.h"
#include "package/document.h"
#include "platform/system/delays.h"

#include <QTimer>

using namespace std::chrono_literals;

SearchResultSelection::SearchResultSelection(Document &document, SearchSelectionUi &ui, QObject *parent)
    : QObject(parent), m_document(document), m_ui(ui)
{}

void SearchResultSelection::selectSearchResultForVelloraDocument(
    const std::shared_ptr<VelloraDocument> &record)
{
    QTimer::singleShot(scaledDelay(30ms), this, [this, record] { showRecord(record); });
}

void SearchResultSelection::showRecord(const std::shared_ptr<VelloraDocument> &record)
{
    // The group is found by the record's parent link among the archive's groups rather than by
    // asking the parent for its identifier: a result may outlive its deleted group, whose
    // object is gone.
    const ParentNode *parent = record ? record->parent() : nullptr;
    for (const std::shared_ptr<VelloraGroup> &group : m_document.allGroups()) {
        if (group.get() != parent)
            continue;
        m_ui.selectGroup(group);
        const QString identifier = record->uniqueID();
        for (const std::shared_ptr<VelloraDocument> &candidate : group->documents()) {
            if (candidate->uniqueID() == identifier) {
                m_ui.selectDocument(candidate);
                break;
            }
        }
        break;
    }
    m_ui.closePopover();
    m_ui.reselectDocuments();
}
