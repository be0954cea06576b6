/*
 * Pictures the empty main window, each top-level menu of its menu bar, and three alerts. The alert
 * about unsaved changes is built from the document after it has been marked as changed. The
 * document's change state is set back at the end.
 */
#include "app/archivewindow/archivewindow.h"
#include "localize/localizedstring.h"
#include "package/document.h"
#include "scenes.h"
#include "shell/unsavedchanges.h"
#include "shooter.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

void shootMainWindow(Shooter &shooter, ArchiveWindow &window, Document &document)
{
    shooter.shoot(&window, u"mainview-empty"_s);
    // Walks only the menus that sit directly under the menu bar. Actions are updated before each
    // popup so that enabled states match the document, and events are processed so the menu is
    // drawn before its picture is taken.
    for (QMenu *menu : window.menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
        window.updateActions();
        menu->popup(window.mapToGlobal(QPoint(0, 0)));
        QCoreApplication::processEvents();
        shooter.shoot(menu, u"menu-"_s + menu->objectName());
        menu->hide();
    }
    // The alert text is assembled from two localized parts around a quoted sample machine name.
    // The title and the buttons are localized by translatedAlert.
    shooter.shootAlert(&window,
                       translatedAlert(AlertRequest::Style::Critical, u"Warning!"_s,
                                       localizedString(u"DOCUMENT_OPEN_CHECK_ALERT_PART_1"_s) +
                                           u"\"buero-pc (Erika Mustermann)\"\n\n"_s +
                                           localizedString(u"DOCUMENT_OPEN_CHECK_ALERT_PART_2"_s),
                                       {u"Quit_App"_s, u"Continue\u2026"_s}),
                       u"alert-open-check"_s);
    // unsavedChangesAlert builds its alert from the document, so the document is marked as changed
    // first.
    document.updateChangeCount(Document::ChangeDone);
    shooter.shootAlert(&window, unsavedChangesAlert(document), u"alert-save-new-archive"_s);
    shooter.shootAlert(
        &window,
        translatedAlert(AlertRequest::Style::Critical, u"Error!"_s,
                        localizedString(u"QUIT_SAVE_FAILED_ALERT"_s) + u"\n\nNo space left on device"_s,
                        {u"OK"_s}),
        u"alert-quit-save-failed"_s);
    // Sets the change state back so that later scenes and quitting do not treat the document as
    // unsaved.
    document.updateChangeCount(Document::ChangeAutosaved);
}
