/*
 * Dispatches the archive's menu commands to main-view operations through a table of action names
 * and member-function pointers. Enablement is asked of the main view once it exists and of the
 * document before that. runArchiveCommand checks enablement before it looks up and calls the
 * operation.
 */
#include "manage/commandtable.h"

#include "manage/mainview.h"
#include "package/document.h"
#include "package/documentui.h"

using namespace Qt::StringLiterals;

namespace {

// Two action names both run createFileCopy; the last entry keeps its bare name, unlike the others.
constexpr ArchiveCommand commands[] = {
    {"mainViewNewGroupAction:"_L1, &MainView::addGroup},
    {"mainViewNewFolderGroupAction:"_L1, &MainView::addFolderGroup},
    {"mainViewEditGroupAction:"_L1, &MainView::editGroup},
    {"mainViewDeleteGroupAction:"_L1, &MainView::deleteGroup},
    {"mainViewExportGroupAction:"_L1, &MainView::exportGroup},
    {"mainViewNewDocumentAction:"_L1, &MainView::addDocument},
    {"mainViewNewBatchDocumentsAction:"_L1, &MainView::addBatchDocuments},
    {"mainViewEditDocumentAction:"_L1, &MainView::editDocument},
    {"mainViewDeleteDocumentAction:"_L1, &MainView::deleteDocument},
    {"mainViewCopyDocumentAction:"_L1, &MainView::createFileCopy},
    {"mainViewCreateFileCopyAction:"_L1, &MainView::createFileCopy},
    {"mainViewApplySortDescriptor:"_L1, &MainView::applySortDescriptor},
    {"exportDocument:"_L1, &MainView::exportDocument},
};

constexpr auto exportDocumentAction = "exportDocument:"_L1;

} // namespace

std::span<const ArchiveCommand> archiveCommands()
{
    return commands;
}

bool isArchiveCommandEnabled(QStringView action, const Document &document, const MainView *mainView)
{
    if (mainView)
        return mainView->validateUserInterfaceItem(action);
    return document.validateUserInterfaceItem(action);
}

bool runArchiveCommand(QStringView action, Document &document, MainView *mainView)
{
    if (!mainView) {
        // Without a main view nothing runs; only the export command beeps, and only when the
        // document has a UI.
        if (action == exportDocumentAction && document.ui())
            document.ui()->beep();
        return false;
    }
    if (!isArchiveCommandEnabled(action, document, mainView))
        return false;
    for (const ArchiveCommand &command : commands) {
        if (command.action == action) {
            (mainView->*command.operation)();
            return true;
        }
    }
    // Reached when an enabled action has no table entry; it is reported as not run.
    return false;
}
