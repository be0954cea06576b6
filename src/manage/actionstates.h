#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <optional>
#include <span>

// When the archive window's actions are enabled, as one table that the window and the menus
// share. Locks never disable an action; the operations that locks forbid refuse with an alert.

struct ActionState
{
    bool isMainViewLoaded = false;
    bool isSetupDone = false;
    bool isKeyWindow = false;
    bool hasSelectedGroup = false;
    bool hasSelectedDocument = false;
    // The archive has at least one group.
    bool hasGroups = false;
};

enum class ActionRequirement {
    SetupDone,
    KeyWindow,
    KeyWindowAndGroup,
    KeyWindowAndDocument,
    KeyWindowAndAnyGroup
};

struct ActionRule
{
    QLatin1StringView action;
    ActionRequirement requirement;
};

// The main view's own actions; the archive's menu forwarders follow the archive's rules.
std::span<const ActionRule> mainViewActionRules();

// Whether the action (for example "createFileCopy:" or "mainViewDeleteGroupAction:") is enabled:
// never before the main view is loaded, always when no rule names it.
bool isActionEnabled(QStringView action, const ActionState &state);

// What a change of the groups or documents list's selection does in the window.
struct SelectionEffects
{
    // Scroll the selected row into view.
    bool scrollToSelection = false;
    // The selection is saved with the archive, so changing it is a change of the archive.
    bool markChanged = false;
    // The toolbar's scan segment: enabled, disabled, or left as it is.
    std::optional<bool> scanSegmentEnabled;
    bool reloadPreviewPanel = false;
};

SelectionEffects groupsSelectionEffects(bool groupSelected);
SelectionEffects documentsSelectionEffects(bool documentSelected, bool previewPanelVisible);
