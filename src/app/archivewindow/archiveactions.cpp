/*
 * Builds one archive window's menu bar and tool bar from a single set of QAction objects. The
 * constructor makes four top menus (file, groups, documents, help) and fills them through add,
 * which names, localizes and files each action by its action name. Actions whose name appears in
 * the archive command table also go into a second table and, when triggered, emit
 * archiveCommandTriggered with that name. The window wires every other action itself, looking it
 * up with action(). The tool bar reuses the same actions, so it can only be filled after every add
 * call.
 */
#include "app/archivewindow/archiveactions.h"

#include "app/common/themeicon.h"
#include "app/common/widgetlocalization.h"
#include "localize/localizedstring.h"
#include "manage/commandtable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

// The window is the QObject parent, so this object lives exactly as long as the window it
// decorates.
ArchiveActions::ArchiveActions(QMainWindow &window) : QObject(&window), m_window(window)
{
    QMenuBar *bar = m_window.menuBar();
    // Each top menu starts with an empty title that widgetlocalization fills from the key. The
    // object name lets the menu be found by name. Opening any of these four menus emits
    // aboutToShowMenu, so enabled states are fresh when the user sees them.
    auto addMenu = [&](const QString &name, QStringView titleBase) {
        QMenu *menu = bar->addMenu(QString());
        menu->setObjectName(name);
        widgetlocalization::localize(*menu, titleBase);
        connect(menu, &QMenu::aboutToShow, this, &ArchiveActions::aboutToShowMenu);
        return menu;
    };

    QMenu *file = addMenu(u"fileMenu"_s, localizationKey(u"MENU_FILE"));
    add(file, u"newArchive"_s, localizationKey(u"MENU_NEW_ARCHIVE"), u"document-new"_s)
        ->setShortcuts(QKeySequence::New);
    add(file, u"openArchive"_s, localizationKey(u"MENU_OPEN_ARCHIVE"), u"document-open"_s)
        ->setShortcuts(QKeySequence::Open);
    // Made with file->addMenu rather than the lambda, so opening it emits no aboutToShowMenu; the
    // window fills it on its own aboutToShow.
    m_recentMenu = file->addMenu(QString());
    m_recentMenu->setObjectName(u"recentMenu"_s);
    widgetlocalization::localize(*m_recentMenu, localizationKey(u"MENU_OPEN_RECENT"));
    file->addSeparator();
    add(file, u"saveArchive"_s, localizationKey(u"MENU_SAVE_ARCHIVE"), u"document-save"_s)
        ->setShortcuts(QKeySequence::Save);
    add(file, u"exportDocument:"_s, localizationKey(u"MENU_EXPORT_ARCHIVE"), u"document-export"_s);
    file->addSeparator();
    add(file, u"showPreferencesWindow:"_s, localizationKey(u"MENU_PREFERENCES"), u"preferences-system"_s)
        ->setShortcuts(QKeySequence::Preferences);
    file->addSeparator();
    add(file, u"closeArchive"_s, localizationKey(u"MENU_CLOSE_ARCHIVE"), u"window-close"_s)
        ->setShortcuts(QKeySequence::Close);
    add(file, u"terminateByHand:"_s, localizationKey(u"MENU_QUIT"), u"application-exit"_s)
        ->setShortcuts(QKeySequence::Quit);

    QMenu *groups = addMenu(u"groupsMenu"_s, localizationKey(u"MENU_GROUPS"));
    add(groups, u"mainViewNewGroupAction:"_s, localizationKey(u"MENU_NEW_GROUP"), u"folder-new"_s)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    add(groups, u"mainViewNewFolderGroupAction:"_s, localizationKey(u"MENU_NEW_FOLDER_GROUP"),
        u"folder-open"_s);
    add(groups, u"mainViewEditGroupAction:"_s, localizationKey(u"MENU_EDIT_GROUP"), u"document-properties"_s);
    add(groups, u"mainViewDeleteGroupAction:"_s, localizationKey(u"MENU_DELETE_GROUP"), u"edit-delete"_s);
    groups->addSeparator();
    add(groups, u"moveGroupUp"_s, localizationKey(u"MENU_MOVE_GROUP_UP"), u"go-up"_s)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    add(groups, u"moveGroupDown"_s, localizationKey(u"MENU_MOVE_GROUP_DOWN"), u"go-down"_s)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    groups->addSeparator();
    add(groups, u"mainViewExportGroupAction:"_s, localizationKey(u"MENU_EXPORT_GROUP"), u"document-export"_s)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));

    QMenu *documents = addMenu(u"documentsMenu"_s, localizationKey(u"MENU_DOCUMENTS"));
    add(documents, u"mainViewNewDocumentAction:"_s, localizationKey(u"MENU_NEW_DOCUMENT"),
        u"document-import"_s)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    add(documents, u"mainViewNewBatchDocumentsAction:"_s, localizationKey(u"MENU_NEW_BATCH"), u"list-add"_s)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    add(documents, u"showScannerSheet:"_s, localizationKey(u"MENU_SCAN_DOCUMENT"), u"scanner"_s);
    documents->addSeparator();
    add(documents, u"mainViewEditDocumentAction:"_s, localizationKey(u"MENU_EDIT_DOCUMENT"),
        u"document-edit"_s)
        ->setShortcut(QKeySequence(Qt::Key_F2));
    add(documents, u"mainViewDeleteDocumentAction:"_s, localizationKey(u"MENU_DELETE_DOCUMENT"),
        u"edit-delete"_s);
    // Like the recent menu, this submenu starts empty and carries no aboutToShowMenu hook; the
    // window rebuilds its entries each time it opens.
    m_moveToGroupMenu = documents->addMenu(QString());
    m_moveToGroupMenu->setObjectName(u"moveToGroupMenu"_s);
    widgetlocalization::localize(*m_moveToGroupMenu, localizationKey(u"MENU_MOVE_TO_GROUP"));
    add(documents, u"mainViewCreateFileCopyAction:"_s, localizationKey(u"MENU_FILE_COPY"), u"edit-copy"_s)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // Space in the documents list toggles it too; as a shortcut it would take Space from text fields.
    add(documents, u"mainViewQuickLookDocumentAction:"_s, localizationKey(u"MENU_QUICK_LOOK"),
        u"document-print-preview"_s)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));

    documents->addSeparator();
    add(documents, u"showSearchPopover:"_s, localizationKey(u"MENU_SEARCH"), u"edit-find"_s)
        ->setShortcuts(QKeySequence::Find);
    add(documents, u"showSortOrderPopover:"_s, localizationKey(u"MENU_SORT_ORDER"),
        u"view-sort-descending"_s);
    // The archive info entry is added to the file menu; its tool bar button is placed with the
    // popovers below.
    add(file, u"showDocumentInfoPopover:"_s, localizationKey(u"MENU_ARCHIVE_INFO"), u"dialog-information"_s)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));

    QMenu *help = addMenu(u"helpMenu"_s, localizationKey(u"MENU_HELP"));
    add(help, u"showInfoPopoverWithTag:"_s, localizationKey(u"MENU_HELP_POPOVER"), u"help-contextual"_s)
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    add(help, u"openManualWebsite:"_s, localizationKey(u"MENU_MANUAL"), u"help-contents"_s)
        ->setShortcuts(QKeySequence::HelpContents);
    add(help, u"openSupportWebsite:"_s, localizationKey(u"MENU_SUPPORT"), u"help-about"_s);
    add(help, u"showLocalizer:"_s, localizationKey(u"MENU_LOCALIZER"), u"preferences-desktop-locale"_s);

    // The tool bar belongs to the window, cannot be dragged away and shows each label under its
    // icon.
    m_toolBar = new QToolBar(&m_window);
    m_toolBar->setObjectName(u"mainToolBar"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    widgetlocalization::localizeWindowTitle(*m_toolBar, localizationKey(u"TOOLBAR_NAME"));
    // The loop's order is the buttons' order. m_actions.value would give nullptr for an unknown
    // name, so every name here must match one passed to add above.
    for (const QString &name : {u"mainViewNewGroupAction:"_s, u"mainViewNewDocumentAction:"_s,
                                u"showScannerSheet:"_s, u"mainViewNewBatchDocumentsAction:"_s,
                                u"mainViewEditDocumentAction:"_s, u"mainViewCreateFileCopyAction:"_s,
                                u"mainViewQuickLookDocumentAction:"_s, u"mainViewExportGroupAction:"_s})
        m_toolBar->addAction(m_actions.value(name));
    // The popovers open beside their buttons, at the tool bar's far end.
    auto *spacer = new QWidget(m_toolBar);
    // An expanding spacer takes the free width, pushing the next four buttons to the tool bar's
    // right end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    for (const QString &name : {u"showSearchPopover:"_s, u"showSortOrderPopover:"_s,
                                u"showDocumentInfoPopover:"_s, u"showInfoPopoverWithTag:"_s})
        m_toolBar->addAction(m_actions.value(name));
}

// Creates one action, puts it in the menu and records it by name. A second add with the same name
// would replace the earlier entry in m_actions. Only names that match a command table entry get a
// triggered connection here; all others do nothing until the window connects them.
QAction *ArchiveActions::add(QMenu *menu, const QString &name, QStringView textBase, const QString &icon)
{
    // The window owns the action, so the action outlives any menu it is shown in.
    auto *action = new QAction(themeIcon(icon), QString(), &m_window);
    action->setObjectName(name);
    // Tool tips and accessible names follow the text; the toolbar shows the same words.
    widgetlocalization::localize(*action, textBase);
    menu->addAction(action);
    m_actions.insert(name, action);
    // The command table decides which actions are archive commands. Names like newArchive or
    // saveArchive match no entry, so they are left for the window to wire.
    for (const ArchiveCommand &command : ::archiveCommands()) {
        if (command.action == name) {
            m_archiveCommands.insert(name, action);
            connect(action, &QAction::triggered, this,
                    [this, name] { Q_EMIT archiveCommandTriggered(name); });
        }
    }
    return action;
}
