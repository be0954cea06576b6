#pragma once

#include <QString>

// Adds a file to the desktop's list of recently used files (the shared bookmark file of the
// freedesktop desktops, recently-used.xbel in the user's data folder), or updates its entry. A
// list that cannot be read is left as it is. False when nothing could be written.
bool addToRecentlyUsed(const QString &path, const QString &applicationName, const QString &exec,
                       const QString &listPath = QString());
