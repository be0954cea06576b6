#pragma once

#include <QString>
#include <QUrl>

// Hands files to the desktop's default handlers. The archive's actions reach the desktop only
// through this interface, so that tests can see what would have been opened.
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    // Opens the location with the desktop's default handler for it (a text file with the text
    // handler, a folder with the file manager); false when no handler took it.
    virtual bool openUrl(const QUrl &url) = 0;

    // Opens the file with the handler for its type.
    bool openFile(const QString &path) { return openUrl(QUrl::fromLocalFile(path)); }
    // Shows the file or folder in the file manager: the folder that holds it is opened.
    bool revealFile(const QString &path);
};

// The desktop's own handlers (QDesktopServices). Needs a QGuiApplication.
class SystemDesktopServices final : public DesktopServices
{
public:
    bool openUrl(const QUrl &url) override;
};
