/*
 * Keeps the recent-archive list in the user settings under one key. The list is read fresh on
 * every call and written back whole after each change, and paths are compared in their cleaned
 * form.
 */
#include "shell/recentarchives.h"

#include "platform/system/usersettings.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

constexpr auto recentKey = "recentArchives"_L1;

void store(const QStringList &paths)
{
    userSettings()->setValue(recentKey, paths);
}

} // namespace

QStringList RecentArchives::paths() const
{
    return userSettings()->value(recentKey).toStringList();
}

void RecentArchives::add(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    QStringList list = paths();
    // Removing before prepending keeps each path once; adding an eleventh path to ten drops the
    // oldest through mid.
    list.removeAll(clean);
    list.prepend(clean);
    store(list.mid(0, maximumCount));
}

void RecentArchives::remove(const QString &path)
{
    QStringList list = paths();
    // The settings are written only when something was removed.
    if (list.removeAll(QDir::cleanPath(path)) > 0)
        store(list);
}

void RecentArchives::clear()
{
    store({});
}
