#pragma once

#include "app/application/velloraapplication.h"
#include "app/archivewindow/archivewindow.h"
#include "fakedialogpresenter.h"

inline ArchiveWindow *onlyWindow(VelloraApplication &application)
{
    const QList<ArchiveWindow *> windows = application.windows();
    return windows.size() == 1 ? windows.first() : nullptr;
}

// The application started without arguments, with its one new archive's window; alerts and
// panels answered by the fake.
struct Started
{
    FakeDialogPresenter presenter;
    VelloraApplication application;
    ArchiveWindow *window = nullptr;

    Started()
    {
        application.start({}, nullptr);
        window = onlyWindow(application);
    }
};
