#pragma once

#include <QString>

class DesktopServices;

// The buttons of the archive information beside the verdict.

// `openFailLog:` — the integrity log file opened with the desktop's text handler.
bool openFailLog(DesktopServices &desktop);

// `openPath:` — the archive's package (the controller's package path) shown in the file manager;
// false for an archive that was never saved (an empty path).
bool openPath(DesktopServices &desktop, const QString &packagePath);
