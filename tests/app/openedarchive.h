// The application with one archive opened from disk in its window, for tests of what the window
// does once its main view is there.
#pragma once

#include "app/application/velloraapplication.h"
#include "app/archivewindow/archivewindow.h"
#include "fakedialogpresenter.h"
#include "model/velloracontainer.h"
#include "model/vellorapreferences.h"
#include "package/document.h"
#include "shell/applicationcontroller.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Saves a new, empty archive at `path`.
inline bool saveNewArchive(const QString &path, const QString &title)
{
    Document document;
    document.windowControllerDidLoadNib(nullptr);
    document.container()->setContainerTitle(title);
    QString error;
    return document.saveToURL(path, &error);
}

struct OpenedArchive
{
    FakeDialogPresenter presenter;
    VelloraApplication application;
    ArchiveWindow *window = nullptr;

    // Opens the archive and waits for its main view; false when either did not happen.
    bool open(const QString &path)
    {
        application.controller().openDocumentAtPath(path, ApplicationController::Presentation::Alert);
        window = application.windows().value(0);
        return window && QTest::qWaitFor([this] { return window->document().isMainViewLoaded(); });
    }

    // Confirms the first set-up as the user does and waits until the archive has saved it.
    bool confirmSetup()
    {
        auto *done = window->findChild<QPushButton *>(QStringLiteral("setupDoneButton"));
        if (!done)
            return false;
        Document &document = window->document();
        // Marked changed one turn later, then saved.
        QSignalSpy changes(&document, &Document::dirtyChanged);
        done->click();
        return QTest::qWaitFor([&] { return changes.size() >= 2 && !document.isDirty(); }) &&
               document.preferences()->isSetupDone();
    }
};
