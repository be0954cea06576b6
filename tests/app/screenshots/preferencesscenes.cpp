/*
 * Pictures each page of the preferences window. The set-up flag is turned on for the duration of
 * the scene and then given back its earlier value.
 */
#include "app/archivewindow/archivewindow.h"
#include "app/preferences/preferenceswindow.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "scenes.h"
#include "shooter.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

void shootPreferences(Shooter &shooter, ArchiveWindow &window, Document &document)
{
    // The command waits for the first set-up; the pictures show the window as it is after it.
    const bool setupDone = document.preferences()->isSetupDone();
    document.preferences()->setIsSetupDone(true);
    window.showPreferencesWindow();
    PreferencesWindow *preferences = window.preferencesWindow();
    if (preferences) {
        for (int page = 0; page < PreferencesWindow::pageCount; ++page) {
            preferences->selectViewWithIndex(page);
            QCoreApplication::processEvents();
            shooter.shoot(preferences, u"preferences-%1"_s.arg(page));
        }
        // Returns to the first page before closing, so the window opens there next time.
        preferences->selectViewWithIndex(0);
        preferences->close();
    }
    // Gives the flag back its earlier value and updates the actions so they follow the restored
    // value.
    document.preferences()->setIsSetupDone(setupDone);
    window.updateActions();
}
