/*
 * Decides whether an action is enabled from a snapshot of window state. A fixed table maps each
 * main-view action name to one requirement, meets tests that requirement against the state, and
 * names outside the table fall through to the package's menu validation. Two small functions turn
 * a selection change into its effects on the window.
 */
#include "manage/actionstates.h"

#include "package/menuvalidation.h"

using namespace Qt::StringLiterals;

namespace {

constexpr ActionRule rules[] = {
    {"showPreferencesWindow:"_L1, ActionRequirement::SetupDone},
    {"addGroup:"_L1, ActionRequirement::KeyWindow},
    {"addFolderGroup:"_L1, ActionRequirement::KeyWindow},
    {"addDocument:"_L1, ActionRequirement::KeyWindowAndGroup},
    {"addBatchDocuments:"_L1, ActionRequirement::KeyWindowAndGroup},
    {"showScannerSheet:"_L1, ActionRequirement::KeyWindowAndGroup},
    {"editGroup:"_L1, ActionRequirement::KeyWindowAndGroup},
    {"deleteGroup:"_L1, ActionRequirement::KeyWindowAndGroup},
    {"exportGroup:"_L1, ActionRequirement::KeyWindowAndGroup},
    {"editDocument:"_L1, ActionRequirement::KeyWindowAndDocument},
    {"deleteDocument:"_L1, ActionRequirement::KeyWindowAndDocument},
    {"createFileCopy:"_L1, ActionRequirement::KeyWindowAndDocument},
    {"generateQuickLook:"_L1, ActionRequirement::KeyWindowAndDocument},
    {"exportDocument:"_L1, ActionRequirement::KeyWindowAndAnyGroup},
};

bool meets(ActionRequirement requirement, const ActionState &state)
{
    switch (requirement) {
    case ActionRequirement::SetupDone:
        return state.isSetupDone;
    case ActionRequirement::KeyWindow:
        return state.isKeyWindow;
    case ActionRequirement::KeyWindowAndGroup:
        return state.isKeyWindow && state.hasSelectedGroup;
    case ActionRequirement::KeyWindowAndDocument:
        return state.isKeyWindow && state.hasSelectedDocument;
    // Needs some group to exist, not a selected one: with groups present and none selected, the
    // export is still enabled.
    case ActionRequirement::KeyWindowAndAnyGroup:
        return state.isKeyWindow && state.hasGroups;
    }
    // Reached only for a value outside the enum, which then counts as unmet.
    return false;
}

} // namespace

std::span<const ActionRule> mainViewActionRules()
{
    return rules;
}

bool isActionEnabled(QStringView action, const ActionState &state)
{
    // Checked before the table, so no action, listed or not, is enabled until the main view loads.
    if (!state.isMainViewLoaded)
        return false;
    for (const ActionRule &rule : rules) {
        if (rule.action == action)
            return meets(rule.requirement, state);
    }
    // hasGroups is not passed on; menu validation sees only the other five flags.
    return validateUserInterfaceItem(action, MenuValidationState{state.isMainViewLoaded, state.isSetupDone,
                                                                 state.isKeyWindow, state.hasSelectedGroup,
                                                                 state.hasSelectedDocument});
}

SelectionEffects groupsSelectionEffects(bool groupSelected)
{
    return {.scrollToSelection = groupSelected,
            .markChanged = groupSelected,
            .scanSegmentEnabled = groupSelected,
            .reloadPreviewPanel = false};
}

// Leaves the scan segment as it is; the preview reloads only when both flags hold, so a selected
// document with a hidden panel gives false.
SelectionEffects documentsSelectionEffects(bool documentSelected, bool previewPanelVisible)
{
    return {.scrollToSelection = documentSelected,
            .markChanged = documentSelected,
            .scanSegmentEnabled = std::nullopt,
            .reloadPreviewPanel = documentSelected && previewPanelVisible};
}
