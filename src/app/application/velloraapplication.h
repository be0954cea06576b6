#pragma once

#include "app/application/openingui.h"
#include "shell/applicationui.h"

#include <QObject>
#include <QStringList>

#include <memory>

class ApplicationController;
class ArchiveWindow;
class SingleInstance;

// The running application: it gives each archive its window, answers the application's logic
// (alerts, panels, the browser, quitting) and takes what later starts hand over.
class VelloraApplication final : public QObject, public ApplicationUi
{
    Q_OBJECT

public:
    VelloraApplication();
    ~VelloraApplication() override;

    ApplicationController &controller() { return *m_controller; }
    // Listens for later starts and opens what the process was given.
    void start(const QStringList &arguments, SingleInstance *instance);
    QList<ArchiveWindow *> windows() const;

    // ApplicationUi
    DocumentUi &openingUi() override { return m_openingUi; }
    void showArchiveWindow(std::unique_ptr<Document> document) override;
    void raiseArchiveWindow(Document &document) override;
    std::optional<QString> chooseArchiveToOpen() override;
    int runAlert(const AlertRequest &alert) override;
    void openInBrowser(const QUrl &url) override;
    void quitNow() override;
    void noteRecentlyUsed(const QString &path) override;

Q_SIGNALS:
    // Every archive is saved or given up; the process ends now.
    void quitting();

private:
    ArchiveWindow *windowOf(const Document &document) const;
    void raise(ArchiveWindow *window);

    std::unique_ptr<ApplicationController> m_controller;
    OpeningUi m_openingUi{*m_controller};
};
