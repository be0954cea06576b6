/*
 * Revealing goes through the same openUrl as opening, so a test double sees both.
 */
#include "platform/system/desktopservices.h"

#include <QDesktopServices>
#include <QFileInfo>

bool DesktopServices::revealFile(const QString &path)
{
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool SystemDesktopServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
