#pragma once

#include <QStringList>

// The archives opened most recently, newest first, kept in the user settings.
class RecentArchives final
{
public:
    static constexpr qsizetype maximumCount = 10;

    QStringList paths() const;
    // Puts `path` first (once).
    void add(const QString &path);
    void remove(const QString &path);
    void clear();
};
