/*
 * Runs the application around its controller. Archive windows are not kept in a list but found
 * each time among Qt's top-level widgets. start() forwards arguments handed over by later starts
 * to the controller, then starts the controller with this start's own arguments. Each document
 * gets a window that is shown and raised. When the last window is destroyed the application quits,
 * unless the controller is already terminating. Alerts and file panels are parented to the active
 * window.
 */
#include "app/application/velloraapplication.h"

#include "app/application/singleinstance.h"
#include "app/archivewindow/archivewindow.h"
#include "app/common/dialogpresenter.h"
#include "icons/appresources.h"
#include "localize/localizedstring.h"
#include "package/document.h"
#include "platform/system/desktopservices.h"
#include "platform/system/recentlyused.h"
#include "shell/applicationcontroller.h"

#include <QApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

// Resources are registered here, before any window can look up an icon.
VelloraApplication::VelloraApplication() : m_controller(std::make_unique<ApplicationController>(*this))
{
    initAppResources();
}

VelloraApplication::~VelloraApplication()
{
    // Deletes the archive windows that are still open.
    for (ArchiveWindow *window : windows())
        delete window;
}

void VelloraApplication::start(const QStringList &arguments, SingleInstance *instance)
{
    if (instance) {
        // The connection is queued, so handed-over arguments are handled on a later event-loop
        // turn. If no archive window is open afterwards, a new document is created. Otherwise the
        // last window found is raised, but only when the application has no active window.
        connect(
            instance, &SingleInstance::argumentsReceived, this,
            [this](const QStringList &handedOver) {
                m_controller->handOver(handedOver);
                const QList<ArchiveWindow *> open = windows();
                if (open.isEmpty())
                    m_controller->newDocument();
                else if (QApplication::activeWindow() == nullptr)
                    raise(open.last());
            },
            Qt::QueuedConnection);
    }
    m_controller->start(arguments);
}

QList<ArchiveWindow *> VelloraApplication::windows() const
{
    QList<ArchiveWindow *> open;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ArchiveWindow *>(widget))
            open.append(window);
    }
    return open;
}

void VelloraApplication::showArchiveWindow(std::unique_ptr<Document> document)
{
    auto *window = new ArchiveWindow(std::move(document), *m_controller);
    // Without an archive window there is nothing of the application on screen: it ends.
    connect(window, &QObject::destroyed, this, [this] {
        // The check is delayed by one event-loop turn, so a window opened in the meantime still
        // keeps the application running.
        QTimer::singleShot(0, this, [this] {
            if (windows().isEmpty() && !m_controller->isTerminating())
                quitNow();
        });
    });
    window->start();
    window->show();
    raise(window);
}

void VelloraApplication::raiseArchiveWindow(Document &document)
{
    if (ArchiveWindow *window = windowOf(document))
        raise(window);
}

ArchiveWindow *VelloraApplication::windowOf(const Document &document) const
{
    for (ArchiveWindow *window : windows()) {
        if (&window->document() == &document)
            return window;
    }
    return nullptr;
}

void VelloraApplication::raise(ArchiveWindow *window)
{
    // A minimized window is restored first, before raising and activating it.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

std::optional<QString> VelloraApplication::chooseArchiveToOpen()
{
    const QStringList chosen = DialogPresenter::instance().showFilePanel(
        QApplication::activeWindow(),
        {DialogPresenter::FileMode::OpenArchive, localizedString(u"OPEN_ARCHIVE_PANEL_TITLE"_s), {}, {}});
    // An empty list means the panel was cancelled. Otherwise only the first chosen path is used.
    return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen.first());
}

int VelloraApplication::runAlert(const AlertRequest &alert)
{
    return DialogPresenter::instance().showAlert(QApplication::activeWindow(), alert);
}

void VelloraApplication::openInBrowser(const QUrl &url)
{
    SystemDesktopServices().openUrl(url);
}

void VelloraApplication::quitNow()
{
    // quitting is emitted before the windows are closed. Then each window closes for quit, and
    // only afterwards does the event loop end.
    Q_EMIT quitting();
    for (ArchiveWindow *window : windows())
        window->closeForQuit();
    QApplication::quit();
}

void VelloraApplication::noteRecentlyUsed(const QString &path)
{
    addToRecentlyUsed(path, u"vellora"_s, u"vellora %u"_s);
}
