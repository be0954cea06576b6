#pragma once

#include "shell/recentarchives.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class ApplicationUi;
class Document;
struct DocumentError;

// The application's own logic: which archives open at start, files and links handed over by the
// desktop or by a second start, the recent archives, and quitting, which saves every open archive
// one after another and stays when a save fails. Archives are owned by their windows; this keeps
// them in the order they were opened.
class ApplicationController final : public QObject
{
    Q_OBJECT

public:
    // How a failure to open is told: in an alert when the user asked for the archive, in the log
    // when the application opened it on its own.
    enum class Presentation { Alert, Log };

    explicit ApplicationController(ApplicationUi &ui, QObject *parent = nullptr);
    ~ApplicationController() override;

    // The start of the process: the files and links it was given, then the archive to show when
    // nothing else opened (the most recent one, or a new one).
    void start(const QStringList &arguments);
    // Files and links given to a second start of the application.
    void handOver(const QStringList &arguments);

    // At launch: opens the most recent archive and answers false; true when a new archive is to
    // be made instead (no recent archive, or it could not be opened).
    bool applicationShouldOpenUntitledFile();
    // An archive package handed over; any other file is refused.
    bool openFile(const QString &path, Presentation presentation);
    // A link of the application's scheme; true when its action is known.
    bool handleURL(const QString &link);

    // New, Open… and Open Recent.
    Document *newDocument();
    void openDocument();
    Document *openDocumentAtPath(const QString &path, Presentation presentation);
    RecentArchives &recentArchives() { return m_recent; }
    // An archive was opened or saved for the first time at `path`.
    void noteRecentArchive(const QString &path);

    // The open archives, oldest first.
    QList<Document *> documents() const;
    Document *documentAtPath(const QString &path) const;

    // The quit command: every open archive is saved (one every 0.36 s) as no longer open here;
    // a new archive with changes asks first. A failed save or a cancelled question ends the quit
    // and the application stays.
    void terminate();
    bool isTerminating() const { return m_terminating; }
    // The quit as an archive asks for it a little later, when the archive and its window may be
    // gone: a callable that holds neither, and does nothing once this controller is gone.
    std::function<void()> terminationRequest();

    void openSupportWebsite();
    void openManualWebsite();

Q_SIGNALS:
    // The recent archives changed (for the Open Recent menu).
    void recentArchivesChanged();
    // A quit did not go through; `reason` says why, empty when the user cancelled it.
    void terminationRefused(const QString &reason);

private:
    Document *adopt(std::unique_ptr<Document> document);
    void reportOpenFailure(const QString &path, const DocumentError &error, Presentation presentation);
    void quitStep(qsizetype index);
    void refuseTermination(const QString &reason);
    void openLocalizedAddress(const QString &key);

    ApplicationUi &m_ui;
    RecentArchives m_recent;
    QList<QPointer<Document>> m_documents;
    bool m_applicationHasStarted = false;
    bool m_terminating = false;
    // The archives a quit walks through, fixed when it starts.
    QList<QPointer<Document>> m_quitOrder;
};
