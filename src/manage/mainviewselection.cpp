// The lists' selection observers and the enabled state of the window's actions.
#include "manage/actionstates.h"
#include "manage/mainview.h"
#include "manage/mainviewui.h"
#include "model/velloracontainer.h"
#include "model/vellorapreferences.h"
#include "package/document.h"

// Each effect that groupsSelectionEffects sets is applied in turn; which ones it sets depends only
// on whether a group is selected now.
void MainView::groupsSelectionDidChange()
{
    const std::shared_ptr<VelloraGroup> group = currentGroup();
    const SelectionEffects effects = groupsSelectionEffects(group != nullptr);
    if (effects.scrollToSelection)
        m_ui.scrollGroupToVisible(group);
    if (effects.markChanged)
        m_document.updateChangeCount(Document::ChangeDone);
    // The scan segment's state is optional: when the effects leave it unset, the toolbar segment
    // keeps whatever state it had.
    if (effects.scanSegmentEnabled)
        m_ui.setScanSegmentEnabled(*effects.scanSegmentEnabled);
}

void MainView::documentsSelectionDidChange()
{
    const std::shared_ptr<VelloraDocument> record = m_ui.selectedDocument();
    // The preview panel's visibility is passed in as well as the selection; the reload below
    // happens only when the effects ask for it.
    const SelectionEffects effects =
        documentsSelectionEffects(record != nullptr, m_ui.isPreviewPanelVisible());
    if (effects.scrollToSelection)
        m_ui.scrollDocumentToVisible(record);
    if (effects.markChanged)
        m_document.updateChangeCount(Document::ChangeDone);
    if (effects.reloadPreviewPanel)
        m_ui.reloadPreviewPanel();
}

bool MainView::validateUserInterfaceItem(QStringView action) const
{
    // The window stays responsive while an export runs or a batch is read in, but works on nothing
    // else meanwhile.
    if (isExporting() || isBuildingBatch())
        return false;
    // Missing preferences, window or container each count as false, so the state is built without
    // dereferencing a null pointer.
    const std::shared_ptr<VelloraPreferences> settings = m_document.preferences();
    ActionState state;
    state.isMainViewLoaded = m_document.isMainViewLoaded();
    state.isSetupDone = settings && settings->isSetupDone();
    state.isKeyWindow = m_document.ui() && m_document.ui()->isKeyWindow();
    state.hasSelectedGroup = currentGroup() != nullptr;
    state.hasSelectedDocument = m_ui.selectedDocument() != nullptr;
    state.hasGroups = m_document.container() && !m_document.container()->groups().isEmpty();
    // isActionEnabled decides from the action's name and the state gathered above.
    return isActionEnabled(action, state);
}
