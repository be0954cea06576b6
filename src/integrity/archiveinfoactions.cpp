/*
 * Two button handlers of the archive information that pass a path to the desktop services, either
 * the integrity log file to open or the archive package to reveal. Each returns whether that
 * happened.
 */
#include "integrity/archiveinfoactions.h"

#include "integrity/integrityverifier.h"
#include "platform/system/desktopservices.h"

bool openFailLog(DesktopServices &desktop)
{
    return desktop.openFile(IntegrityVerifier::integrityLogPath());
}

bool openPath(DesktopServices &desktop, const QString &packagePath)
{
    // An empty path returns false without calling the desktop.
    return !packagePath.isEmpty() && desktop.revealFile(packagePath);
}
