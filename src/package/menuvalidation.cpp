/*
 * Decides whether an archive window's menu command is enabled by looking up its action name in a
 * fixed table, where each entry names one requirement on the window state. Nothing is enabled
 * until the main view is loaded. After that, a command found in the table is enabled only when its
 * requirement holds, and a command absent from the table is always enabled.
 */
#include "package/menuvalidation.h"

#include <QLatin1StringView>

using namespace Qt::StringLiterals;

namespace {

enum class Requirement { SetupDone, KeyWindow, KeyWindowAndGroup, KeyWindowAndDocument };

struct CommandRule
{
    QLatin1StringView command;
    Requirement requirement;
};

// The loop returns at the first entry whose name matches, so a second entry with the same name
// would never be consulted.
constexpr CommandRule rules[] = {
    {"showPreferencesWindow:"_L1, Requirement::SetupDone},
    {"mainViewNewGroupAction:"_L1, Requirement::KeyWindow},
    {"mainViewNewFolderGroupAction:"_L1, Requirement::KeyWindow},
    {"mainViewNewDocumentAction:"_L1, Requirement::KeyWindowAndGroup},
    {"showScannerSheet:"_L1, Requirement::KeyWindowAndGroup},
    {"mainViewNewBatchDocumentsAction:"_L1, Requirement::KeyWindowAndGroup},
    {"mainViewEditGroupAction:"_L1, Requirement::KeyWindowAndGroup},
    {"mainViewDeleteGroupAction:"_L1, Requirement::KeyWindowAndGroup},
    {"mainViewExportGroupAction:"_L1, Requirement::KeyWindowAndGroup},
    {"mainViewCreateFileCopyAction:"_L1, Requirement::KeyWindowAndDocument},
    {"mainViewEditDocumentAction:"_L1, Requirement::KeyWindowAndDocument},
    {"mainViewDeleteDocumentAction:"_L1, Requirement::KeyWindowAndDocument},
    {"mainViewCopyDocumentAction:"_L1, Requirement::KeyWindowAndDocument},
    {"mainViewQuickLookDocumentAction:"_L1, Requirement::KeyWindowAndDocument},
};

} // namespace

bool validateUserInterfaceItem(QStringView command, const MenuValidationState &state)
{
    if (!state.isMainViewLoaded)
        return false;
    for (const CommandRule &rule : rules) {
        if (rule.command != command)
            continue;
        switch (rule.requirement) {
        case Requirement::SetupDone:
            return state.isSetupDone;
        case Requirement::KeyWindow:
            return state.isKeyWindow;
        case Requirement::KeyWindowAndGroup:
            // For example, "mainViewDeleteGroupAction:" in the key window with no group selected
            // gives true && false, so the command is disabled.
            return state.isKeyWindow && state.hasSelectedGroup;
        case Requirement::KeyWindowAndDocument:
            return state.isKeyWindow && state.hasSelectedDocument;
        }
    }
    // A command with no rule, such as "copy:", is enabled whenever the main view is loaded.
    return true;
}
