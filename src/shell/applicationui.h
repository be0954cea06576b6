#pragma once

#include "package/documentui.h"

#include <QString>

#include <memory>
#include <optional>

class Document;
class QUrl;

// What the application's logic needs of the window layer.
class ApplicationUi
{
public:
    virtual ~ApplicationUi() = default;

    // The window services an archive uses while it is read, before it has a window of its own
    // (the alert about an archive open on another computer).
    virtual DocumentUi &openingUi() = 0;
    // Gives the archive its window and shows it; the window owns the archive from now on.
    virtual void showArchiveWindow(std::unique_ptr<Document> document) = 0;
    // Brings the window of an open archive to the front.
    virtual void raiseArchiveWindow(Document &document) = 0;
    // The open panel for an archive package; nothing when cancelled.
    virtual std::optional<QString> chooseArchiveToOpen() = 0;
    // An application-modal alert; answers 1000 for the first button, 1001, 1002 …
    virtual int runAlert(const AlertRequest &alert) = 0;
    virtual void openInBrowser(const QUrl &url) = 0;
    // Ends the process; every archive has been saved or given up by then.
    virtual void quitNow() = 0;
    // The desktop's list of recently used files.
    virtual void noteRecentlyUsed(const QString &path) = 0;
};
